#include "app/WindowFrame.h"
#include "app/Captions.h"
#include "app/Fonts.h"
#include "tests/app/AppTestSupport.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

TEST(WindowFrame, OnlyOnWaylandDoesTheCompositorPlaceTheWindows) {
    struct Case {
        const char* platform;
        bool placesOwn;
    };
    for (const Case& c : {Case{"xcb", true}, Case{"offscreen", true}, Case{"minimal", true}, Case{"wayland", false},
                          Case{"wayland-egl", false}, Case{"wayland-generic", false}}) {
        EXPECT_EQ(PlacesOwnWindows(QString::fromLatin1(c.platform)), c.placesOwn) << c.platform;
    }
}

// The captions of the program's boxes, in the application's font and the
// window's: never cut by a title bar that writes them bold beside an icon
// and three buttons, nor on Wayland by Qt's own bar, which centres them
// across the whole window and writes them larger than the application font.
TEST(WindowFrame, CaptionsFitTheTitleBarsTheyMeet) {
    const QString captions[] = {AppTitle(), QStringLiteral("搜索参数设置"), QStringLiteral("信息"),
                                QStringLiteral("确认")};
    for (const QFont& font : {QFont(), SongTi(), SongTi(16)}) {
        for (const QString& caption : captions) {
            SCOPED_TRACE(caption.toStdString() + " in " + font.toString().toStdString());
            QFont bold(font);
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            const int beside = metrics.horizontalAdvance(caption) + 4 * metrics.height();
            EXPECT_GE(CaptionWidth(caption, font, QStringLiteral("xcb")), beside);
            const int onWayland = CaptionWidth(caption, font, QStringLiteral("wayland"));
            EXPECT_GE(onWayland, beside);
            EXPECT_GE(onWayland, test::QtTitleBarWidthFor(caption));
        }
    }
}

}  // namespace
}  // namespace tavrisk::app
