#include "startup.h"

#include "aboutf.h"
#include "accessible.h"
#include "main.h"
#include "placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <string>

// Resources of a static library are only linked in when something names them.
static void InitResources() {
    Q_INIT_RESOURCE(drenvik);
}

namespace drenvik {

int RunApplication(int argc, char** argv) {
    InitResources();
    std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "drenvik";
    int nameOnly = 1;
    char* nameArgv[] = {name.data(), nullptr};
    QApplication app(nameOnly, nameArgv);
    InstallAccessibility();
    // The application name, not the display name: a display name would be appended to every
    // caption, and the About window's is "About..." alone.
    QApplication::setApplicationName(QStringLiteral("Drenvik"));
    QApplication::setApplicationVersion(QStringLiteral(DRENVIK_FILE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(DRENVIK_APP_ID));
    // Named as PNG and read as PNG only: left to guess, the reader would first load and ask
    // every image plugin installed, which costs more than the rest of the icon.
    QImageReader icon(QStringLiteral(":/icons/" DRENVIK_APP_ID ".png"), "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.SetAboutWindow(Form2);

    CentreFrameOnScreen(Form1, *Form1.screen());
    Form1.show();
    return QApplication::exec();
}

} // namespace drenvik
