// Two ways round the toolkit's font handling, both for speed: start-up loads one face, not two,
// and a very long Result is laid out without shaping.
#pragma once

#include <QFont>
#include <QObject>

class QEvent;
class QLineEdit;
class QString;
class QWidget;

namespace drenvik {

// A line edit lays out its empty text in the application's font before it takes the form's,
// and loading that face would be start-up's only use of it. While one of these lives, around
// the building of a form, the application's font is the form's (the form's own font is the
// first thing set); then it is put back.
class ApplicationFontFollowsForm : public QObject {
public:
    explicit ApplicationFontFollowsForm(QWidget& form);
    ApplicationFontFollowsForm(const ApplicationFontFollowsForm&) = delete;
    ApplicationFontFollowsForm& operator=(const ApplicationFontFollowsForm&) = delete;
    ~ApplicationFontFollowsForm() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& Form;
    QFont Saved;
};

// Result's setText. Result holds capitals and spaces only, which need nothing of text shaping
// but kerning. A line edit lays out and draws every letter of its line however little of it
// shows, and shaped letters, placed between whole pixels, cost several times as much each. Past
// a length far beyond a message worked by hand, Result is laid out unshaped, unkerned and on
// whole pixels; below it, it looks as it always did.
void SetResultText(QLineEdit& field, const QString& text);

} // namespace drenvik
