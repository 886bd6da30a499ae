// The window program: each window is a Designer form (main.ui, aboutf.ui) holding every control,
// its rectangle, font, caption and the tab order, plus a thin class that inherits the generated
// form privately and adds the click handlers. The handlers hand the fields' text to the cipher
// core and show what comes back; RunApplication (startup.h) creates the windows and runs the loop.
#pragma once

#include "ui_main.h"

#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>

class QEvent;
class QLineEdit;

namespace drenvik {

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using CipherOperation = std::string (*)(std::string_view, std::string_view);

    // Encrypt and Decrypt alike: nothing unless Message and Key both hold text.
    void ShowResult(CipherOperation operation);
    // Copy and Cut in Message and Key, by key or context menu, so that Clear all knows whether
    // the clipboard still holds what came from them.
    void CopyFromField(QLineEdit& field, bool cut);
    void ShowContextMenu(QLineEdit& field, const QPoint& globalPos);

    TForm2* Form2 = nullptr;
    // What Message or Key last put on the clipboard; the toolkit deletes it, and so clears
    // this, as soon as anything else takes the clipboard.
    QPointer<QMimeData> FieldCopy;
};

} // namespace drenvik
