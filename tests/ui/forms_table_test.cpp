// The Qt forms against the table both windows are built from (drenvik::window), so that this
// window and the Win32 one cannot drift apart. Looked at as built, before either is shown: About
// fits its faces to the layout only then.
#include "forms.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <drenvik/window.h>
#include <memory>
#include <string>

using drenvik::test::Find;
namespace window = drenvik::window;

namespace {

// The length comes from the view, so a text needs no terminating zero, and its bytes are read as
// UTF-8.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Any name other than "Form1" gives the About table. FormWidget below chooses the same way, so a
// name picks a table and the widget that belongs to it.
const window::Form& FormNamed(const QString& name) {
    return name == "Form1" ? window::MainForm() : window::AboutForm();
}

} // namespace

// Both forms are built once and shared by every row, which works because the tests only read from
// them. About has no parent here, so it isn't among the main window's children.
class FormsTableTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<drenvik::TForm1> form1 = std::make_unique<drenvik::TForm1>();
    std::unique_ptr<drenvik::TForm2> form2 = std::make_unique<drenvik::TForm2>();

    // The cast gives both branches of the conditional one common type, QWidget*.
    QWidget* FormWidget(const QString& name) const {
        return name == "Form1" ? static_cast<QWidget*>(form1.get()) : form2.get();
    }

private slots:
    void forms_data() {
        QTest::addColumn<QString>("form");
        QTest::addRow("main window") << "Form1";
        QTest::addRow("About") << "Form2";
    }
    void forms() {
        QFETCH(QString, form);
        const window::Form& table = FormNamed(form);
        QWidget* widget = FormWidget(form);
        QCOMPARE(widget->objectName(), Q(table.name));
        QCOMPARE(widget->windowTitle(), Q(table.caption));
        const QSize client(table.clientWidth, table.clientHeight);
        QCOMPARE(widget->size(), client);
        // Equal minimum and maximum sizes are what make a window fixed in size, so both are held
        // to the client size.
        QCOMPARE(widget->minimumSize(), client);
        QCOMPARE(widget->maximumSize(), client);
        QCOMPARE(widget->font().family(), Q(table.font.face));
        QCOMPARE(widget->font().pointSize(), table.font.points);
        QCOMPARE(widget->font().bold(), table.font.bold);

        // The focus chain from the first control round to it again, labels left out.
        QStringList expected(static_cast<qsizetype>(table.controls.size()));
        qsizetype focusable = 0;
        for (const window::Control& control : table.controls) {
            if (control.tab) {
                // A control's tab value is its place in the order and serves as the index here, so
                // the table may list its controls in any order. The values must run from 0 without
                // gaps, because the resize below keeps only the first entries, as many as there
                // are focusable controls.
                expected[*control.tab] = Q(control.name);
                ++focusable;
            }
        }
        expected.resize(focusable);
        QWidget* first = Find<QWidget>(widget, qPrintable(expected.first()));
        QStringList chain;
        QWidget* at = first;
        // Qt's focus chain is a ring that also holds the window itself and widgets Tab doesn't
        // stop at. Only direct children that take Tab focus are noted.
        do {
            if (at->parentWidget() == widget && (at->focusPolicy() & Qt::TabFocus) != 0) {
                chain << at->objectName();
            }
            // The walk ends back at the first control, or once it has noted one name more than
            // expected; that is already enough for the comparison to fail.
            at = at->nextInFocusChain();
        } while (at != first && chain.size() <= focusable);
        QCOMPARE(chain, expected);
    }

    void controls_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        for (const window::Form* table : {&window::MainForm(), &window::AboutForm()}) {
            for (const window::Control& control : table->controls) {
                // The form's name is part of the row's name because both forms have a Button1.
                QTest::addRow("%s %s", table->name.data(), std::string(control.name).c_str())
                    << Q(table->name) << Q(control.name);
            }
        }
    }
    void controls() {
        QFETCH(QString, form);
        QFETCH(QString, name);
        const window::Form& table = FormNamed(form);
        // Dereferenced without a check: the name was read from this same table in controls_data,
        // so it is found.
        const window::Control& control = *window::FindControl(table, name.toStdString());
        QWidget* widget = Find<QWidget>(FormWidget(form), qPrintable(name));

        switch (control.kind) {
        case window::Kind::Label:
            QVERIFY(qobject_cast<QLabel*>(widget) != nullptr);
            break;
        case window::Kind::Edit:
            QVERIFY(qobject_cast<QLineEdit*>(widget) != nullptr);
            break;
        case window::Kind::Button:
            QVERIFY(qobject_cast<QPushButton*>(widget) != nullptr);
            break;
        }
        const QRect rect(control.left, control.top, control.width, control.height);
        // A label that wraps its text is left out of the tolerance and must match the table's
        // rectangle exactly.
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap()) {
            // A one-line label may grow by the pixel or two a stand-in face needs.
            QCOMPARE(label->pos(), rect.topLeft());
            QCOMPARE(label->height(), rect.height());
            QVERIFY2(label->width() >= rect.width() && label->width() <= rect.width() + 4,
                     qPrintable(QString::number(label->width())));
        } else {
            QCOMPARE(widget->geometry(), rect);
        }
        // The table leaves empty only what each window fills in itself: the fields' texts and
        // About's line naming the toolkit.
        if (!(control.kind == window::Kind::Label && control.text.empty())) {
            // Reading "text" as a property serves labels, fields and buttons alike. Only labels
            // with an empty text are passed over.
            QCOMPARE(widget->property("text").toString(), Q(control.text));
        }
        QCOMPARE(widget->isEnabled(), control.enabled);
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(field->isReadOnly(), control.readOnly);
        } else {
            QVERIFY(!control.readOnly);
        }
        QCOMPARE((widget->focusPolicy() & Qt::TabFocus) != 0, control.tab.has_value());
        // A control without a font of its own is expected in the form's font.
        const window::Font& font = control.font ? *control.font : table.font;
        QCOMPARE(widget->font().family(), Q(font.face));
        QCOMPARE(widget->font().pointSize(), font.points);
        QCOMPARE(widget->font().bold(), font.bold);
    }

    // Every control of the Qt forms is in the table.
    void nothingBeyondTheTable() {
        for (const window::Form* table : {&window::MainForm(), &window::AboutForm()}) {
            const auto children =
                FormWidget(Q(table->name))
                    ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (const QWidget* child : children) {
                if (child->isWindow()) {
                    continue;
                }
                QVERIFY2(window::FindControl(*table, child->objectName().toStdString()) != nullptr,
                         qPrintable(child->objectName()));
            }
            // The names alone would not show a control that is listed but was never built, or a
            // second widget under a listed name. Either one makes the counts differ.
            QCOMPARE(children.size(), static_cast<qsizetype>(table->controls.size()));
        }
    }
};

QTEST_MAIN(FormsTableTest)
#include "forms_table_test.moc"
