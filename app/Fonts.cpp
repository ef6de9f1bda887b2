/*
 * Builds the Chinese text font as an ordered list of fallback families at a pixel size, so Qt uses
 * the first family that is installed.
 */
#include "app/Fonts.h"

#include <QStringList>

namespace tavrisk::app {

QFont SongTi(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei Sharp"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace tavrisk::app
