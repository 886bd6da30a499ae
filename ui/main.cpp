/*
 * Joins the main form's buttons to the shared text operations. The constructor builds the form,
 * puts filters on its fields and connects the clicks; from then on the handlers do the work. Two
 * of them read Edit1 and Edit2 and write Edit3, while another empties all three and then gives up
 * the clipboard.
 */
#include "main.h"

#include "aboutf.h"
#include "alt_letters.h"
#include "field_clipboard.h"
#include "fonts.h"
#include "labels.h"
#include "line_breaks.h"

#include <QString>
#include <drenvik/window.h>
#include <optional>
#include <string>
#include <string_view>

namespace drenvik {

namespace {

// The view borrows the string's buffer, so the QString must outlive it; the temporaries in
// ShowResult last until ButtonResult has returned.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Encrypt and Decrypt alike.
void ShowResult(window::Operation operation, const QLineEdit& message, const QLineEdit& key,
                QLineEdit& result) {
    const std::optional<std::u16string> text =
        window::ButtonResult(operation, View(message.text()), View(key.text()));
    // Without a value the field keeps its earlier result.
    if (!text) {
        return;
    }
    SetResultText(result, QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size())));
    // The first groups are the ones copied first onto paper.
    result.setCursorPosition(0);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    {
        const ApplicationFontFollowsForm sameFace(*this);
        setupUi(this);
    }
    // CustomizeWindowHint turns off the default title bar buttons, so a button not listed here,
    // such as maximize, is not asked for.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    for (QLabel* label : {Label1, Label2, Label3}) {
        WidenToText(*label);
    }
    for (QLineEdit* field : {Edit1, Edit2}) {
        KeepToOneLine(*field);
    }
    Clipboard = new FieldClipboard(this, *Edit1, *Edit2);
    // The filter installed last runs first, so this one sees a key before the clipboard and line
    // break filters do.
    for (QLineEdit* field : {Edit1, Edit2, Edit3}) {
        TypeNoAltLetters(*field);
    }
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
}

void TForm1::Button1Click() {
    ShowResult(window::Operation::Encrypt, *Edit1, *Edit2, *Edit3);
}

void TForm1::Button2Click() {
    ShowResult(window::Operation::Decrypt, *Edit1, *Edit2, *Edit3);
}

void TForm1::Button5Click() {
    // setText, unlike clear(), also forgets the undo and redo history.
    Edit1->setText(QString());
    Edit2->setText(QString());
    Edit3->setText(QString());
    Clipboard->GiveUp();
}

void TForm1::Button4Click() {
    if (Form2 == nullptr) {
        return;
    }
    Form2->exec();
    // Without a window manager nobody hands the activation back, and mnemonics only reach the
    // active window.
    activateWindow();
}

} // namespace drenvik
