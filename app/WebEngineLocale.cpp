/*
 * Appends --lang=kWebEngineLanguage to QTWEBENGINE_CHROMIUM_FLAGS, after a space if flags are
 * already set, unless a --lang= flag is present.
 */
#include "app/WebEngineLocale.h"

#include <QByteArray>
#include <QtGlobal>

namespace tavrisk::app {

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

}  // namespace tavrisk::app
