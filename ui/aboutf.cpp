#include "aboutf.h"

#include "labels.h"
#include "placement.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QStringList>

namespace drenvik {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Label1->setText(Label1->text().arg(QStringLiteral(DRENVIK_PRODUCT_VERSION)));
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::FitFacesToLayout() {
    // Where the bitmap face is missing, fontconfig would stand in its default sans, which is
    // too wide for the rectangles; a face of about the same metrics keeps the texts inside.
    if (!QFontInfo(font()).exactMatch()) {
        QFont face = font();
        face.setFamily(QStringLiteral("Arial"));
        setFont(face);
    }
    for (QLabel* label : {Label1, Label3, Label7, Label5, Label6}) {
        WidenToText(*label);
    }
}

void TForm2::Button1Click() {
    close();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Ends the modal showing and hides the window.
    QDialog::closeEvent(event);
    event->ignore();
}

void TForm2::showEvent(QShowEvent* event) {
    if (!FacesFitted) {
        FacesFitted = true;
        FitFacesToLayout();
    }
    QDialog::showEvent(event);
}

void TForm2::setVisible(bool visible) {
    if (visible && !isVisible()) {
        const QWidget* anchor = parentWidget() != nullptr ? parentWidget() : this;
        CentreFrameOnScreen(*this, *anchor->screen());
    }
    QDialog::setVisible(visible);
}

} // namespace drenvik
