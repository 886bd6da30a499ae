#include "fonts.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace drenvik {

namespace {

constexpr qsizetype kShapedResultLimit = 10000;

} // namespace

ApplicationFontFollowsForm::ApplicationFontFollowsForm(QWidget& form)
    : Form(form), Saved(QApplication::font()) {
    Form.installEventFilter(this);
}

ApplicationFontFollowsForm::~ApplicationFontFollowsForm() {
    Form.removeEventFilter(this);
    QApplication::setFont(Saved);
}

bool ApplicationFontFollowsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        QApplication::setFont(Form.font());
    }
    return QObject::eventFilter(watched, event);
}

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

} // namespace drenvik
