/*
 * Sets the web engine's Chromium flags and Qt attributes before the application exists, and cuts
 * Qt's messages down to fatal ones, printed after the program's name.
 */
#include "qt/WebEngineStartup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <iostream>

#include <unistd.h>

namespace tavrisk::qt {
namespace {

// Prefix of a fatal message, set by QuietQtMessages before FatalOnly is installed.
const char* quietProgram = "";

void FatalOnly(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtFatalMsg) {
        // Every other message type is dropped.
        std::cerr << quietProgram << ": " << message.toStdString() << std::endl;
    }
}

}  // namespace

void UseChineseWebEngineLocale() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Any --lang already in the flags is kept, and nothing is added.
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

void QuietQtMessages(const char* program) {
    if (!qEnvironmentVariableIsEmpty("TAVRISK_HARVEST_DEBUG")) {
        return;
    }
    quietProgram = program;
    qInstallMessageHandler(FatalOnly);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level=")) {
        // A space goes before the new flag only when flags precede it, so empty flags give
        // "--log-level=3".
        flags.append(flags.isEmpty() ? "" : " ").append("--log-level=3");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

}  // namespace tavrisk::qt
