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
};

} // namespace drenvik
