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
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <string>

// Resources of a static library are only linked in when something names them.
static void InitResources() {
    Q_INIT_RESOURCE(drenvik);
}

namespace drenvik {

namespace {

// Without an address the D-Bus library starts a bus daemon of its own for the display (a bare X
// session, ssh -X), which writes under the home folder and outlives the program. Its "disabled:"
// address says there is no session bus, so none is started. An assistive tool needs a session
// bus anyway, which gives the variable.
void NoBusDaemon() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

// Without XDG_RUNTIME_DIR the toolkit makes a runtime folder of its own in the temporary folder
// while it starts, only to look there for a sign of a sandbox. With the temporary folder a file
// for that while, making the folder fails and nothing is made; what it says about it is what
// this program brought about, so it goes unsaid.
class NoRuntimeFolder {
public:
    NoRuntimeFolder() : Active(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        if (!Active) {
            return;
        }
        HadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        Temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/dev/null");
        Previous = qInstallMessageHandler(&Quiet);
    }
    NoRuntimeFolder(const NoRuntimeFolder&) = delete;
    NoRuntimeFolder& operator=(const NoRuntimeFolder&) = delete;
    ~NoRuntimeFolder() {
        if (!Active) {
            return;
        }
        qInstallMessageHandler(Previous);
        if (HadTemporary) {
            qputenv("TMPDIR", Temporary);
        } else {
            qunsetenv("TMPDIR");
        }
    }

private:
    static void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith(QLatin1String("QStandardPaths: "))) {
            Previous(type, context, message);
        }
    }

    static inline QtMessageHandler Previous = nullptr;
    bool Active;
    bool HadTemporary = false;
    QByteArray Temporary;
};

} // namespace

int RunApplication(int argc, char** argv) {
    InitResources();
    NoBusDaemon();
    std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "drenvik";
    int nameOnly = 1;
    char* nameArgv[] = {name.data(), nullptr};
    auto startingUp = std::make_unique<NoRuntimeFolder>();
    QApplication app(nameOnly, nameArgv);
    startingUp.reset();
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
