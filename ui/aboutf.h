#pragma once

#include "ui_aboutf.h"

#include <QDialog>

namespace drenvik {

class TForm2 : public QDialog, private Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    void Button1Click();

    // Centred on the screen each time it is shown, not over its parent as dialogs usually are.
    void setVisible(bool visible) override;

protected:
    // The faces are matched when the window is first shown, not at start-up: each one costs a
    // fontconfig lookup, and the window may never be opened.
    void showEvent(QShowEvent* event) override;

private:
    void FitFacesToLayout();

    bool facesFitted = false;
};

} // namespace drenvik
