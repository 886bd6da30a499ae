// Qt's own accessible interface for a line edit is private to it, so changing any one of its
// answers means implementing the whole line-edit text interface here.
#include "accessible.h"

#include "aboutf.h"
#include "main.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace drenvik {

namespace {

// A field answers every text query as the toolkit's own line-edit interface does, with three
// exceptions. Its attributes come as one run over the whole text: the toolkit answers an empty
// run at every offset, and a screen reader joining the runs stops a character short. Asked for
// the word or sentence at either end of the text, it answers where the toolkit hangs. And a
// read-only field stays read-only for assistive tools: not editable in its state, no
// editable-text interface and no value to set, while selecting and copying still work.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        QString result = t == QAccessible::Value ? Shown() : QString();
        if (result.isEmpty()) {
            result = QAccessibleWidget::text(t);
        }
        if (result.isEmpty() && t == QAccessible::Description) {
            result = Field()->placeholderText();
        }
        return result;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value && Writable()) {
            Field()->setText(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Field()->isReadOnly();
        state.editable = !state.readOnly;
        state.passwordEdit = Field()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return Writable() ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // Text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        // Without a selection the start is -1, which the bridge turns into the caret.
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0) {
            *startOffset = Field()->selectionStart();
            *endOffset = *startOffset + static_cast<int>(Field()->selectedText().size());
        }
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            Field()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            Field()->setSelection(startOffset, endOffset - startOffset);
        }
    }

    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset) {
            return {};
        }
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    // -2 stands for the caret; the boundaries themselves are the toolkit's.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return QAccessibleTextInterface::textBeforeOffset(AtCaret(offset), type, startOffset,
                                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return QAccessibleTextInterface::textAfterOffset(AtCaret(offset), type, startOffset,
                                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        if (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary) {
            return ItemAt(offset == -1 ? characterCount() : AtCaret(offset),
                          type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                            : QTextBoundaryFinder::Sentence,
                          startOffset, endOffset);
        }
        return QAccessibleTextInterface::textAtOffset(AtCaret(offset), type, startOffset,
                                                      endOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }

    // The field tells where its caret is, not where a character is; a character stands as far
    // from the caret as the text between them is wide.
    QRect characterRect(int offset) const override {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        const QFontMetrics metrics(Field()->font());
        const QRect caret = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretAt = Field()->cursorPosition();
        // The field widens the caret's rectangle on both sides; the caret is its middle.
        const int x = caret.x() + caret.width() / 2 +
                      metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(caretAt));
        const QRect rect(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                         caret.height());
        return rect.translated(Field()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        Field()->setCursorPosition(endIndex);
        Field()->setCursorPosition(startIndex);
    }
    // The fields hold plain text: one run without attributes, whatever the offset.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text: only reachable while the field is writable, checked again for a caller that
    // kept the interface from before.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (Writable()) {
            Field()->setText(Field()->text().replace(startOffset, endOffset - startOffset, text));
        }
    }

private:
    QLineEdit* Field() const { return static_cast<QLineEdit*>(object()); }
    bool Writable() const { return !Field()->isReadOnly(); }
    // What the field shows, which is its text unless it hides what is typed.
    QString Shown() const {
        return Field()->echoMode() == QLineEdit::Normal ? Field()->text() : Field()->displayText();
    }
    int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // The toolkit's own search, less two ways it never returns: at the end when a word or
    // sentence ends there, and at the start when none begins there. At the end it answers the
    // item ending there, as the toolkit does for a text ending in a space.
    QString ItemAt(int offset, QTextBoundaryFinder::BoundaryType type, int* startOffset,
                   int* endOffset) const {
        const QString shown = Shown();
        *startOffset = *endOffset = -1;
        if (shown.isEmpty() || offset < 0 || offset > shown.size()) {
            return {};
        }
        QTextBoundaryFinder finder(type, shown);
        const auto atItem = [&finder] {
            return (finder.boundaryReasons() &
                    (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
        };
        finder.setPosition(offset == shown.size() ? offset - 1 : offset);
        while (!atItem() && finder.position() > 0) {
            finder.toPreviousBoundary();
        }
        *startOffset = static_cast<int>(finder.position());
        do {
            finder.toNextBoundary();
        } while (finder.position() < shown.size() && !atItem());
        *endOffset = static_cast<int>(finder.position());
        return shown.mid(*startOffset, *endOffset - *startOffset);
    }
};

// About is always shown modally, and the toolkit keeps that to itself. Its texts go into its
// description: a screen reader reads a dialog's labels only from three words up, which would
// leave out the version, the licence and both addresses.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Description) {
            return QAccessibleWidget::text(t);
        }
        // The form lists its labels in reading order: the left column, then the credits
        // beside it, then the paragraph and the addresses below. Each ends as a sentence, so
        // that speech pauses between them.
        QStringList texts;
        for (const QLabel* label :
             widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            QString text = label->text();
            if (!text.endsWith(QLatin1Char('.'))) {
                text += QLatin1Char('.');
            }
            texts << text;
        }
        return texts.join(QLatin1Char(' '));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

QAccessibleInterface* AccessibleFor(const QString& /*className*/, QObject* object) {
    // Asked first with the most derived class of each object, so deciding on the object itself
    // answers at the first ask.
    if (auto* field = qobject_cast<QLineEdit*>(object);
        field != nullptr && qobject_cast<TForm1*>(field->parent()) != nullptr) {
        return new FieldAccessible(field);
    }
    if (auto* form = qobject_cast<TForm1*>(object); form != nullptr) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    if (auto* form = qobject_cast<TForm2*>(object); form != nullptr) {
        return new DialogAccessible(form);
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(&AccessibleFor);
}

} // namespace drenvik
