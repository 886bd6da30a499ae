/*
 * Checks the about window, TForm2, against fixed expectations for its layout, texts, frame,
 * keyboard behaviour and screen position. Each test builds its own form on the stack and finds the
 * controls by name through Find, so nothing carries over from one test to the next. Tests that
 * depend on fitted fonts, focus or position show the form and wait for it first, while the others
 * read what construction alone has set. The Qt Test macros and the widget classes used here arrive
 * through forms.h.
 */
#include "forms.h"

#include <QApplication>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScreen>
#include <cstdlib>

using drenvik::test::Find;

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Column names and types must match the QFETCH lines in labels(), and each row streams its
    // values in the order the columns are added.
    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QStringList>("faces"); // the named face first, then what may stand in
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        const QStringList sans{"MS Sans Serif", "Arial", "Liberation Sans"};
        const QStringList serif{"Times New Roman", "Liberation Serif"};
        const QStringList mono{"Courier New", "Liberation Mono"};
        QTest::addRow("name and version")
            << "Label1" << QRect(16, 16, 99, 22) << serif << 14 << true;
        QTest::addRow("licence") << "Label3" << QRect(16, 40, 44, 13) << sans << 8 << false;
        QTest::addRow("tool line") << "Label7" << QRect(16, 64, 84, 13) << sans << 8 << false;
        QTest::addRow("credits") << "Label2" << QRect(128, 16, 185, 57) << sans << 8 << false;
        QTest::addRow("contact") << "Label4" << QRect(16, 88, 267, 39) << sans << 8 << false;
        QTest::addRow("first address") << "Label5" << QRect(16, 136, 105, 15) << mono << 9 << false;
        QTest::addRow("second address")
            << "Label6" << QRect(128, 136, 119, 15) << mono << 9 << false;
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QStringList, faces);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        // Shown, as the faces are only fitted to the layout then.
        drenvik::TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* label = Find<QLabel>(&form, name.toLatin1().constData());
        QCOMPARE(label->pos(), rect.topLeft());
        QCOMPARE(label->height(), rect.height());
        // A one-line label may grow by the pixel or two a stand-in face needs, never shrink.
        QVERIFY(label->width() >= rect.width());
        // Together with the check above, a one-line label whose row says 99 passes at 99 to 103
        // pixels, while a wrapping label must match its row exactly.
        QVERIFY(label->wordWrap() ? label->width() == rect.width()
                                  : label->width() <= rect.width() + 4);
        QVERIFY2(faces.contains(label->font().family()), qPrintable(label->font().family()));
        QCOMPARE(label->font().pointSize(), pointSize);
        QCOMPARE(label->font().bold(), bold);
        // The font's own family is only the one asked for; QFontInfo tells which face the system
        // really supplies, so both are compared with the list.
        const QString face = QFontInfo(label->font()).family();
        QVERIFY2(faces.contains(face), qPrintable(face));
        // The texts are sized for the named faces; a stand-in face must not push them out.
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            // A wider face can wrap onto an extra line, which shows up here as more height than
            // the row allows.
            QVERIFY2(label->heightForWidth(rect.width()) <= rect.height(),
                     qPrintable(label->text()));
        } else {
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
            // Ink can reach past the advance width, so it is measured separately. QRect::right()
            // is the last column inside the rectangle, hence the strict comparison: a label 99
            // pixels wide has columns 0 to 98.
            QVERIFY2(metrics.tightBoundingRect(label->text()).right() < label->width(),
                     qPrintable(label->text()));
        }
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void texts() {
        drenvik::TForm2 form;
        QCOMPARE(Find<QLabel>(&form, "Label1")->text(), QStringLiteral("Drenvik 1.0"));
        QCOMPARE(Find<QLabel>(&form, "Label3")->text(), QStringLiteral("Freeware"));
        QVERIFY(Find<QLabel>(&form, "Label2")->alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(Find<QLabel>(&form, "Label4")->alignment().testFlag(Qt::AlignLeft));
        // Addresses only under the domains reserved for examples.
        const QRegularExpression address(QStringLiteral("^[a-z.]+@example\\.(org|net)$"));
        for (const char* name : {"Label5", "Label6"}) {
            const QString text = Find<QLabel>(&form, name)->text();
            QVERIFY2(address.match(text).hasMatch(), qPrintable(text));
        }
    }

    void window() {
        drenvik::TForm2 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("About..."));
        QCOMPARE(form.size(), QSize(326, 181));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const Qt::WindowFlags flags = form.windowFlags();
        // With this hint the window gets only the title bar parts asked for explicitly, so the
        // flags below are tested one by one.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        auto* ok = Find<QPushButton>(&form, "Button1");
        QCOMPARE(ok->geometry(), QRect(272, 152, 43, 22));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QVERIFY(!ok->isDefault());
        QVERIFY(QStringList({"MS Sans Serif", "Arial"}).contains(form.font().family()));
        QCOMPARE(form.font().pointSize(), 8);
    }

    void onlyOkTakesFocus() {
        drenvik::TForm2 form;
        form.show();
        // QApplication::focusWidget() is null until the window is active, so being exposed would
        // not be enough here.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* ok = Find<QPushButton>(&form, "Button1");
        QCOMPARE(QApplication::focusWidget(), ok);
        // With no other control accepting focus, Tab goes round and lands on OK again.
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
    }

    // Key and modifiers travel as plain int and are cast back to their Qt types in keysOnOk().
    void keysOnOk_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        // OK is neither default nor cancel button, yet a focused button takes Enter and Space.
        QTest::addRow("Escape does nothing") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::addRow("Enter presses OK") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::addRow("keypad Enter presses OK")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::addRow("Space presses OK") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        // The mnemonic comes from the ampersand in the caption "&OK".
        QTest::addRow("Alt+O presses OK") << int(Qt::Key_O) << int(Qt::AltModifier) << true;
    }
    void keysOnOk() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        drenvik::TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* ok = Find<QPushButton>(&form, "Button1");
        QTest::keyClick(ok, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (closes) {
            // The click may take effect after the key event returns, so this keeps processing
            // events until the form is hidden or the wait times out.
            QTRY_VERIFY(!form.isVisible());
        } else {
            // A cancel key closes at once, within the key press.
            QVERIFY(form.isVisible());
        }
    }

    void centredOnScreenNotOverParent() {
        QWidget parent;
        // The parent sits in the screen's corner, so a form centred over it would land far from
        // the screen's centre and fail.
        parent.setGeometry(0, 0, 100, 100);
        parent.show();
        drenvik::TForm2 form(&parent);
        // The second round starts from the corner the form is moved to below, so it passes only if
        // showing the form centres it again.
        for (int showing = 0; showing < 2; ++showing) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QPoint centre = form.screen()->availableGeometry().center();
            // Frame sizes are only known once the window has been shown.
            const QPoint offset = form.frameGeometry().center() - centre;
            // Up to 8 pixels either way are accepted on each axis: an offset of 6,-4 passes, 9,0
            // fails.
            QVERIFY2(std::abs(offset.x()) <= 8 && std::abs(offset.y()) <= 8,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
            form.hide();
            form.move(0, 0);
        }
    }
};

// Supplies a main() that creates the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
