#include "app/Icons.h"
#include "app/MainWindow.h"
#include "app/Texts.h"
#include "app/WebEngineLocale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    // Qt WebEngine refuses its sandbox as root; a normal user keeps it on.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    // The web view's own pages (an address that cannot be reached) in Chinese.
    tavrisk::app::UseChineseWebEngineLocale();
    // The web view starts late, on the first page; it needs contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
