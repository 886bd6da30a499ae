#include "main.h"

#include "aboutf.h"
#include "labels.h"

#include <QKeyEvent>
#include <QString>
#include <drenvik/cipher.h>
#include <string>

namespace drenvik {

namespace {

// One byte per code point, so a surrogate pair is one position and nothing is case-mapped here.
std::string TextOf(const QString& field) {
    return TextFromCodePoints(field.toStdU32String());
}

QString FieldText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    for (QLabel* label : {Label1, Label2, Label3}) {
        WidenToText(*label);
    }
    for (QLineEdit* field : {Edit1, Edit2, Edit3}) {
        field->installEventFilter(this);
    }
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
}

void TForm1::Button1Click() {
    ShowResult(EncryptText);
}

void TForm1::Button2Click() {
    ShowResult(DecryptText);
}

void TForm1::ShowResult(CipherOperation operation) {
    // The raw texts decide: a field of spaces only counts as filled.
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        return;
    }
    const QString key = Edit2->text();
    if (key.isEmpty()) {
        return;
    }
    Edit3->setText(FieldText(operation(TextOf(text), TextOf(key))));
}

void TForm1::Button5Click() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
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

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A mnemonic that matched never gets here; any other Alt+letter (Alt+H while Help is
    // disabled among them) would otherwise be typed into the field. Ctrl+Alt is left alone as
    // some layouts type characters with it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
            !key->text().isEmpty()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace drenvik
