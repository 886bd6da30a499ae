// What Message and Key put on the clipboard, so that Clear all can take it back. Copy and Cut
// reach the clipboard through here, by key and by the fields' context menu.
#pragma once

#include <QMimeData>
#include <QObject>
#include <QPointer>

class QEvent;
class QLineEdit;
class QPoint;

namespace drenvik {

class FieldClipboard final : public QObject {
public:
    // Watches the fields, which outlive it: both belong to the form that owns this.
    FieldClipboard(QObject* parent, QLineEdit& message, QLineEdit& key);

    // Other programs could still fetch the texts from the selections this program offers, and
    // from a copy of Message or Key. A copied Result is left: it is what the user is about to
    // paste elsewhere.
    void GiveUp();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CopyFromField(QLineEdit& field, bool cut);
    void ShowContextMenu(QLineEdit& field, const QPoint& globalPos);

    QLineEdit& Message;
    QLineEdit& Key;
    // What Message or Key last put on the clipboard; the toolkit deletes it, and so clears
    // this, as soon as anything else takes the clipboard.
    QPointer<QMimeData> FieldCopy;
};

} // namespace drenvik
