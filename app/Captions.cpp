/*
 * Builds the application title, the window caption and the contact panel text as fixed Qt strings;
 * the caption starts with the title, so the two always agree.
 */
#include "app/Captions.h"

namespace tavrisk::app {

QString AppTitle() {
    return QStringLiteral("『Tavrisk』 V2.9");
}

QString WindowCaption() {
    return AppTitle() + QStringLiteral(" \u2014 【www.tavrisk.example QQ:800100200】");
}

QString ContactPanelText() {
    return QStringLiteral("【QQ:800100200】");
}

}  // namespace tavrisk::app
