// The window program: each window is a Designer form (main.ui, aboutf.ui) holding every control,
// its rectangle, font, caption and the tab order, plus a thin class that inherits the generated
// form privately and adds the click handlers. What the handlers do with the fields' text is
// drenvik::window's, shared with the Win32 window; RunApplication (startup.h) creates the
// windows and runs the loop.
#pragma once

#include "ui_main.h"

#include <QWidget>

namespace drenvik {

class FieldClipboard;
class TForm2;

class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The About window shown by Button4; created after this one and owned by the caller.
    void SetAboutWindow(TForm2& form) { Form2 = &form; }

    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button4Click();

private:
    TForm2* Form2 = nullptr;
    FieldClipboard* Clipboard = nullptr;
};

} // namespace drenvik
