#pragma once

#include "ui_aboutf.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;

namespace drenvik {

class TForm2 : public QDialog, private Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    void Button1Click();

    // Centred on the screen each time it is shown, not over its parent as dialogs usually are.
    void setVisible(bool visible) override;

protected:
    // Escape closes a dialog as its cancel button would, and About has none.
    void keyPressEvent(QKeyEvent* event) override;
    // Hidden, never closed: a close that went through would take the native window with it,
    // and About is one window from start-up to exit.
    void closeEvent(QCloseEvent* event) override;
    // The faces are matched when the window is first shown, not at start-up: each one costs a
    // fontconfig lookup, and the window may never be opened.
    void showEvent(QShowEvent* event) override;

private:
    void FitFacesToLayout();

    bool FacesFitted = false;
};

} // namespace drenvik
