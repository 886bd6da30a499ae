// The yardstick for start-up: the least a Qt Widgets program does to show a window with some
// text in it, built with the same flags as the window program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Drenvik"));
    label.show();
    return QApplication::exec();
}
