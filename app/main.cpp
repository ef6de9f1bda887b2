#include "app/Icons.h"
#include "app/MainWindow.h"
#include "qt/WebEngineStartup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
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
