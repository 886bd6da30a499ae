// Runs the real start-up. Its loop is the one the checks run in: they are started from a routine
// the application object calls while it is being built, and they end by closing Form1, which
// has to end the loop and so return from RunApplication.
#include "aboutf.h"
#include "main.h"
#include "startup.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace {

int checksResult = -1;

class StartupTest : public QObject {
    Q_OBJECT

    static drenvik::TForm1* Form1() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<drenvik::TForm1*>(widget)) {
                return form;
            }
        }
        return nullptr;
    }

private slots:
    void argumentsAreIgnored() {
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("drenvik")});
        // The toolkit takes its own options out of the list, so their effects are looked at too.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        drenvik::TForm1* form1 = Form1();
        QVERIFY(form1 != nullptr && form1->windowHandle() != nullptr);
        QCOMPARE(form1->windowHandle()->title(), QStringLiteral("Drenvik"));
    }

    void applicationIdentity() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Drenvik"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Drenvik"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.drenvik"));
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
    }

    void mainWindowShownCentredAboutHidden() {
        drenvik::TForm1* form1 = Form1();
        QVERIFY(form1 != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(form1));
        QCOMPARE(form1->objectName(), QStringLiteral("Form1"));
        const QPoint offset =
            form1->frameGeometry().center() - form1->screen()->availableGeometry().center();
        QVERIFY(std::abs(offset.x()) <= 8 && std::abs(offset.y()) <= 8);
        const auto abouts = form1->findChildren<drenvik::TForm2*>();
        QCOMPARE(abouts.size(), 1);
        QCOMPARE(abouts.first()->objectName(), QStringLiteral("Form2"));
        QVERIFY(!abouts.first()->isVisible());
        QCOMPARE(QApplication::topLevelWidgets().size(), 2);
    }
};

void RunChecks() {
    // Zero delay: the first event the loop handles, after the window has been shown.
    auto* start = new QTimer(qApp);
    start->setSingleShot(true);
    QObject::connect(start, &QTimer::timeout, start, [] {
        StartupTest checks;
        char name[] = "drenvik_startup_test";
        char* argv[] = {name, nullptr};
        checksResult = QTest::qExec(&checks, 1, argv);
        // About was created but stays hidden: closing the main window alone must end the loop.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<drenvik::TForm1*>(widget) != nullptr) {
                widget->close();
            }
        }
        // Should the loop not end, fail rather than hang.
        auto* watchdog = new QTimer(qApp);
        QObject::connect(watchdog, &QTimer::timeout, watchdog, [] { std::exit(3); });
        watchdog->start(5000);
    });
    start->start(0);
}

} // namespace

int main() {
    qAddPreRoutine(RunChecks);
    // A file name, an unknown option and options the toolkit would act on: none may get through.
    char name[] = "drenvik";
    char file[] = "message.txt";
    char unknown[] = "--key=ABCDE";
    char reverse[] = "-reverse";
    char title[] = "-qwindowtitle";
    char other[] = "Other";
    char* argv[] = {name, file, unknown, reverse, title, other, nullptr};
    const int loopResult = drenvik::RunApplication(6, argv);
    if (checksResult != 0) {
        return checksResult < 0 ? 2 : checksResult;
    }
    return loopResult;
}

#include "startup_test.moc"
