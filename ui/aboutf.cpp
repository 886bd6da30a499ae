#include "aboutf.h"

#include <QScreen>
#include <QStringList>

namespace drenvik {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Where the bitmap face is missing, a face with its metrics keeps the texts inside their
    // rectangles; Qt tries the families in order.
    QFont face = font();
    face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial")});
    setFont(face);
    Label1->setText(Label1->text().arg(QStringLiteral(DRENVIK_PRODUCT_VERSION)));
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click() {
    close();
}

void TForm2::setVisible(bool visible) {
    if (visible && !isVisible()) {
        const QWidget* anchor = parentWidget() != nullptr ? parentWidget() : this;
        const QRect area = anchor->screen()->availableGeometry();
        move(area.center() - rect().center());
    }
    QDialog::setVisible(visible);
}

} // namespace drenvik
