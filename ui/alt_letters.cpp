/*
 * Swallows key presses that carry text while Alt is held without Ctrl, by means of an event filter
 * parented to the field it watches.
 */
#include "alt_letters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace drenvik {

namespace {

class AltLetterFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Keys without text, such as Alt+Left, pass through to the field.
        return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
               !key->text().isEmpty();
    }
};

} // namespace

void TypeNoAltLetters(QLineEdit& field) {
    field.installEventFilter(new AltLetterFilter(&field));
}

} // namespace drenvik
