#include "line_breaks.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QValidator>
#include <algorithm>
#include <drenvik/window.h>
#include <optional>
#include <string_view>

namespace drenvik {

namespace {

bool HasLineBreak(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return window::IsLineBreak(ch.unicode()); });
}

QString WithoutLineBreaks(const QString& text) {
    const std::optional<window::Mended> mended = window::WithoutLineBreaks(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size())),
        0);
    if (!mended) {
        return text;
    }
    return QString::fromUtf16(mended->text.data(), static_cast<qsizetype>(mended->text.size()));
}

// The field starts a new undo step wherever its cursor moves, and has no other way to be told
// to. Removing a selection starts one itself; with nothing to move over there is nothing to
// join either.
void StartUndoStep(QLineEdit& field) {
    if (field.hasSelectedText()) {
        return;
    }
    const int at = field.cursorPosition();
    const int away = at > 0 ? at - 1 : at + 1;
    if (away > field.text().size()) {
        return;
    }
    field.setCursorPosition(away);
    field.setCursorPosition(at);
}

// The last word, for setText: that already starts the undo history afresh, so mending it here
// loses nothing. Edits never bring a line break this far, as the filter below mends them first.
class SingleLine final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const std::optional<window::Mended> mended = window::WithoutLineBreaks(
            std::u16string_view(reinterpret_cast<const char16_t*>(input.utf16()),
                                static_cast<std::size_t>(input.size())),
            static_cast<std::size_t>(std::max(pos, 0)));
        if (mended) {
            input = QString::fromUtf16(mended->text.data(),
                                       static_cast<qsizetype>(mended->text.size()));
            pos = static_cast<int>(mended->cursor);
        }
        return Acceptable;
    }
};

// Text on its way into the field is mended before the field sees it and inserted as the field
// would insert it, so that its undo history holds the edit as the user made it.
class LineBreakFilter final : public QObject {
public:
    explicit LineBreakFilter(QLineEdit& field) : QObject(&field), Field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &Field || Field.isReadOnly()) {
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return KeyPress(*static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
            return MiddleClick(*static_cast<QMouseEvent*>(event));
        case QEvent::InputMethod:
            return InputMethod(*static_cast<QInputMethodEvent*>(event));
        case QEvent::Drop:
            return Drop(*static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool KeyPress(const QKeyEvent& key) {
        if (key.matches(QKeySequence::Paste)) {
            if (!HasLineBreak(QGuiApplication::clipboard()->text(QClipboard::Clipboard))) {
                return false;
            }
            PasteWithoutLineBreaks(Field, QClipboard::Clipboard);
            return true;
        }
        // Enter is the field's own key; shortcuts with Ctrl or Alt may carry a control
        // character as their text (Ctrl+K a vertical tab) and are left to the field.
        const Qt::KeyboardModifiers shortcut =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
            (key.modifiers() & shortcut) != 0 || !HasLineBreak(key.text())) {
            return false;
        }
        const QString typed = WithoutLineBreaks(key.text());
        if (!typed.isEmpty()) {
            Field.insert(typed);
        }
        return true;
    }

    bool MiddleClick(const QMouseEvent& click) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (click.button() != Qt::MiddleButton || !clipboard->supportsSelection() ||
            !HasLineBreak(clipboard->text(QClipboard::Selection))) {
            return false;
        }
        Field.deselect();
        PasteWithoutLineBreaks(Field, QClipboard::Selection);
        return true;
    }

    bool InputMethod(QInputMethodEvent& input) {
        if (!HasLineBreak(input.commitString())) {
            return false;
        }
        QInputMethodEvent mended(input.preeditString(), input.attributes());
        mended.setCommitString(WithoutLineBreaks(input.commitString()), input.replacementStart(),
                               input.replacementLength());
        QApplication::sendEvent(&Field, &mended);
        input.setAccepted(mended.isAccepted());
        return true;
    }

    bool Drop(QDropEvent& drop) {
        const QMimeData* data = drop.mimeData();
        if (data == nullptr || !data->hasText() || !HasLineBreak(data->text())) {
            return false;
        }
        QMimeData text;
        text.setText(WithoutLineBreaks(data->text()));
        QDropEvent mended(drop.position(), drop.possibleActions(), &text, drop.buttons(),
                          drop.modifiers());
        mended.setDropAction(drop.dropAction());
        // Straight to the field: the application would hand it to the drag's current target,
        // which the drop being delivered has just ended.
        static_cast<QObject&>(Field).event(&mended);
        drop.setDropAction(mended.dropAction());
        drop.setAccepted(mended.isAccepted());
        return true;
    }

    QLineEdit& Field;
};

} // namespace

void KeepToOneLine(QLineEdit& field) {
    field.setValidator(new SingleLine(&field));
    field.installEventFilter(new LineBreakFilter(field));
}

void PasteWithoutLineBreaks(QLineEdit& field, QClipboard::Mode mode) {
    const QString text = WithoutLineBreaks(QGuiApplication::clipboard()->text(mode));
    if (text.isEmpty() && !field.hasSelectedText()) {
        return;
    }
    StartUndoStep(field);
    field.insert(text);
    StartUndoStep(field);
}

} // namespace drenvik
