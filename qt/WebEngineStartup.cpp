#include "qt/WebEngineStartup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <unistd.h>

namespace tavrisk::qt {

void UseChineseWebEngineLocale() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--lang=")) {
        return;
    }
    if (!flags.isEmpty()) {
        flags.append(' ');
    }
    flags.append("--lang=").append(kWebEngineLanguage);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void PrepareWebEngine() {
    UseChineseWebEngineLocale();
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace tavrisk::qt
