#include "app/WindowFrame.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace tavrisk::app {
namespace {

// The height of the caption in the title bar Qt draws itself on Wayland when
// the compositor draws none.
constexpr int kQtTitleBarPixels = 14;

}  // namespace

bool PlacesOwnWindows(const QString& platformName) {
    return !platformName.startsWith(QStringLiteral("wayland"));
}

bool PlacesOwnWindows() {
    return PlacesOwnWindows(QGuiApplication::platformName());
}

int CaptionWidth(const QString& caption, const QFont& font, const QString& platformName) {
    std::vector<QFont> fonts{font, QFontDatabase::systemFont(QFontDatabase::TitleFont)};
    const bool placed = PlacesOwnWindows(platformName);
    if (!placed) {
        QFont qtTitle(font);
        qtTitle.setPixelSize(kQtTitleBarPixels);
        fonts.push_back(qtTitle);
    }
    int advance = 0;
    int height = 0;
    for (QFont each : fonts) {
        each.setBold(true);
        const QFontMetrics metrics(each);
        advance = std::max(advance, metrics.horizontalAdvance(caption));
        height = std::max(height, metrics.height());
    }
    // The bar's icon and up to three buttons, each about a line high with
    // room around it, and the margins at both ends.
    const int button = height + 8;
    if (placed) {
        return advance + 4 * button + 24;
    }
    // A caption centred across the bar clears the three buttons at one end
    // only when as much room is kept at the other.
    return advance + 2 * (3 * button + 24);
}

int CaptionWidth(const QString& caption, const QFont& font) {
    return CaptionWidth(caption, font, QGuiApplication::platformName());
}

}  // namespace tavrisk::app
