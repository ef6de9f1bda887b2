#include "app/Icons.h"
#include "app/MainWindow.h"
#include "qt/WebEngineStartup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: tavrisk [Qt options]\n"
    "Opens the window that searches a keyword list for fax numbers; see tavrisk(1).\n"
    "The window needs a graphical display; on a machine without one: xvfb-run tavrisk\n"
    "\n"
    "  --help     show this text\n";

bool AskedForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

// Qt ends a program it finds no display for with an abort and a long notice
// that suggests reinstalling; say what is missing instead. A platform named
// by the environment or on the command line (-platform) is Qt's to check.
bool DisplayNamed(int argc, char** argv) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable)) {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AskedForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (!DisplayNamed(argc, argv)) {
        std::fputs("tavrisk: needs a graphical display (on a machine without one: xvfb-run tavrisk)\n", stderr);
        return 1;
    }
    tavrisk::qt::QuietQtMessages("tavrisk");
    tavrisk::qt::PrepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrisk"));
    // The desktop finds the entry (its name and icon) for the window by the app
    // id on Wayland, and on X11 by the window's class, the application name
    // "tavrisk", which the entry gives as StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRISK_APP_ID));
    // Qt's own dialogs (file dialogs, overwrite questions) speak Chinese like the rest,
    // and so do the file types they name.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    QApplication::setWindowIcon(tavrisk::app::ProgramIcon());
    tavrisk::app::TForm1 form;
    form.show();
    return QApplication::exec();
}
