// What the window tests share: a shown, active main window with its About window, and lookups
// of the controls by the names the forms give them (Form2 is a child of Form1, and both have a
// Button1, so only direct children count).
#pragma once

#include "aboutf.h"
#include "main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace drenvik::test {

template <class Control>
Control* Find(const QWidget* form, const char* name) {
    auto* control =
        form->findChild<Control*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

struct Windows {
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    TForm2* form2 = new TForm2(form1.get()); // owned by form1, as at start-up

    Windows() { form1->SetAboutWindow(*form2); }

    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(form1.get(), name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(form1.get(), name); }
};

// Types the text when typed is set, as a person would; otherwise sets it as a paste would.
inline void Fill(QLineEdit* field, const QString& text, bool typed) {
    if (typed) {
        field->clear();
        field->setFocus();
        // One key event per character; a line break is the Enter key. For control characters
        // and outside ASCII the test library has no key code, so the character comes as text
        // alone, as an input method delivers it.
        for (const char32_t ch : text.toStdU32String()) {
            if (ch == U'\n' || ch == U'\r') {
                QTest::keyClick(field, Qt::Key_Return);
            } else if (ch >= 0x20 && ch < 0x7f) {
                QTest::keyClick(field, static_cast<char>(ch));
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&ch, 1),
                                    Qt::NoModifier);
            }
        }
    } else {
        field->setText(text);
    }
}

// Pastes the text from the clipboard with the paste key, where the cursor stands.
inline void Paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace drenvik::test
