#include "field_clipboard.h"

#include "line_breaks.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace drenvik {

FieldClipboard::FieldClipboard(QObject* parent, QLineEdit& message, QLineEdit& key)
    : QObject(parent), Message(message), Key(key) {
    Message.installEventFilter(this);
    Key.installEventFilter(this);
}

void FieldClipboard::GiveUp() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && clipboard->ownsSelection()) {
        clipboard->clear(QClipboard::Selection);
    }
    if (FieldCopy != nullptr && clipboard->mimeData(QClipboard::Clipboard) == FieldCopy) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

bool FieldClipboard::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* field = watched == &Message ? &Message : watched == &Key ? &Key : nullptr;
    if (field == nullptr) {
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        ShowContextMenu(*field, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            CopyFromField(*field, key->matches(QKeySequence::Cut));
            return true;
        }
    }
    return false;
}

void FieldClipboard::CopyFromField(QLineEdit& field, bool cut) {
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

void FieldClipboard::ShowContextMenu(QLineEdit& field, const QPoint& globalPos) {
    // The toolkit's own menu, with its Copy and Cut going through CopyFromField and its Paste
    // dropping line breaks. Its actions carry no names to be found by; their connections to the
    // field tell which is which. Some toolkit versions make them by signature, and only the
    // string form of disconnect undoes those: the one use of SIGNAL and SLOT in the project.
    const auto takeOver = [&field](QAction* action, auto slot, const char* signature) {
        return disconnect(action, &QAction::triggered, &field, slot) ||
               disconnect(action, SIGNAL(triggered()), &field, signature);
    };
    QMenu* menu = field.createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (takeOver(action, &QLineEdit::paste, SLOT(paste()))) {
            connect(action, &QAction::triggered, this,
                    [&field] { PasteWithoutLineBreaks(field, QClipboard::Clipboard); });
            continue;
        }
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

} // namespace drenvik
