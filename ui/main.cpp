#include "main.h"

#include "aboutf.h"
#include "labels.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QString>
#include <QValidator>
#include <algorithm>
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

constexpr bool IsLineBreak(QChar ch) {
    switch (ch.unicode()) {
    case u'\r':
    case u'\n':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

// A single-line field draws a line break like a space, yet it is a position that takes a key
// letter, so a field would give another result than the text it shows. Every way text gets
// into the field (typing, pasting, dropping, an input method, setText) passes the validator.
// A change it had to mend starts the field's undo history afresh, as setText does.
class SingleLine final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        if (std::any_of(input.cbegin(), input.cend(), IsLineBreak)) {
            const auto before = static_cast<qsizetype>(pos);
            pos -= static_cast<int>(
                std::count_if(input.cbegin(), input.cbegin() + before, IsLineBreak));
            input.removeIf(IsLineBreak);
        }
        return Acceptable;
    }
};

// Result holds capitals and spaces only, which need nothing of text shaping but kerning. A line
// edit lays out and draws every letter of its line however little of it shows, and shaped
// letters, placed between whole pixels, cost several times as much each. Past this length, far
// beyond a message worked by hand, Result is laid out unshaped, unkerned and on whole pixels;
// below it, it looks as it always did.
constexpr qsizetype kShapedResultLimit = 10000;

void SetResultText(QLineEdit& field, const QString& text) {
    const bool unshaped = text.size() > kShapedResultLimit;
    if (((field.font().styleStrategy() & QFont::PreferNoShaping) != 0) != unshaped) {
        // Emptied first, so the text it holds is not laid out again in the new font.
        field.setText(QString());
        // Face and size still come from the form.
        QFont font;
        if (unshaped) {
            font.setStyleStrategy(
                QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoFontMerging));
            font.setKerning(false);
            font.setHintingPreference(QFont::PreferFullHinting);
        }
        field.setFont(font);
    }
    field.setText(text);
}

// A line edit lays out its empty text in the application's font before it takes the form's,
// and loading that face would be start-up's only use of it. While the form is being built, the
// application's font is the form's (the form's own font is the first thing set), then it is put
// back.
class ApplicationFontFollowsForm : public QObject {
public:
    explicit ApplicationFontFollowsForm(QWidget& form) : form_(form), saved_(QApplication::font()) {
        form_.installEventFilter(this);
    }
    ApplicationFontFollowsForm(const ApplicationFontFollowsForm&) = delete;
    ApplicationFontFollowsForm& operator=(const ApplicationFontFollowsForm&) = delete;
    ~ApplicationFontFollowsForm() override {
        form_.removeEventFilter(this);
        QApplication::setFont(saved_);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange) {
            QApplication::setFont(form_.font());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& form_;
    QFont saved_;
};

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    {
        const ApplicationFontFollowsForm sameFace(*this);
        setupUi(this);
    }
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    for (QLabel* label : {Label1, Label2, Label3}) {
        WidenToText(*label);
    }
    for (QLineEdit* field : {Edit1, Edit2, Edit3}) {
        field->installEventFilter(this);
    }
    for (QLineEdit* field : {Edit1, Edit2}) {
        field->setValidator(new SingleLine(field));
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
    SetResultText(*Edit3, FieldText(operation(TextOf(text), TextOf(key))));
    // The first groups are the ones copied first onto paper.
    Edit3->setCursorPosition(0);
}

void TForm1::Button5Click() {
    // setText, unlike clear(), also forgets the undo and redo history.
    Edit1->setText(QString());
    Edit2->setText(QString());
    Edit3->setText(QString());
    // Other programs could still fetch the texts from the selections this program offers.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && clipboard->ownsSelection()) {
        clipboard->clear(QClipboard::Selection);
    }
    // A copied Result is left: it is what the user is about to paste elsewhere.
    if (FieldCopy != nullptr && clipboard->mimeData(QClipboard::Clipboard) == FieldCopy) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

void TForm1::CopyFromField(QLineEdit& field, bool cut) {
    const QString text = field.selectedText();
    if (text.isEmpty()) {
        return;
    }
    auto* copy = new QMimeData;
    copy->setText(text);
    QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
    FieldCopy = copy;
    if (cut) {
        field.del();
    }
}

void TForm1::ShowContextMenu(QLineEdit& field, const QPoint& globalPos) {
    // The toolkit's own menu, with its Copy and Cut going through CopyFromField instead. Its
    // actions carry no names to be found by; their connections to the field tell which is
    // which. Some toolkit versions connect by signature, others by member pointer, and a
    // connection made by signature is only undone by signature: the one use of SIGNAL and SLOT.
    const auto takeOver = [&field](QAction* action, auto slot, const char* signature) {
        return disconnect(action, &QAction::triggered, &field, slot) ||
               disconnect(action, SIGNAL(triggered()), &field, signature);
    };
    QMenu* menu = field.createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const bool copy = takeOver(action, &QLineEdit::copy, SLOT(copy()));
        const bool cut = !copy && takeOver(action, &QLineEdit::cut, SLOT(cut()));
        if (copy || cut) {
            connect(action, &QAction::triggered, this,
                    [this, &field, cut] { CopyFromField(field, cut); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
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
    QLineEdit* source =
        watched == Edit1 || watched == Edit2 ? static_cast<QLineEdit*>(watched) : nullptr;
    if (source != nullptr && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(*source, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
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
        if (source != nullptr &&
            (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))) {
            CopyFromField(*source, key->matches(QKeySequence::Cut));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace drenvik
