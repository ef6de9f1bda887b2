#include "app/StatusBar.h"

#include "app/Fonts.h"
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

// The desktop's font for the test's length, put back afterwards.
class DesktopFont {
public:
    explicit DesktopFont(const QFont& font) : before_(QApplication::font()) { QApplication::setFont(font); }
    ~DesktopFont() { QApplication::setFont(before_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont before_;
};

// Whether a panel shows its text whole: drawn from its indent, the text's
// pixels lie inside the frame, and a line of the font fits in its height.
bool ShownWhole(const QLabel& panel) {
    const QFontMetrics metrics(panel.font());
    const QRect inside = panel.contentsRect();
    QImage drawn(inside.width() * 2, inside.height(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setFont(panel.font());
    painter.drawText(panel.indent(), metrics.ascent(), panel.text());
    painter.end();
    for (int x = inside.width(); x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            if (qAlpha(drawn.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return metrics.height() <= inside.height();
}

// Long keyword lists, many numbers and larger desktop fonts: each panel
// keeps its design width where its text fits, grows where it does not, and
// the labels keep their "：". The window's own font does not reach the bar.
TEST(StatusBar, PanelTextsShowWholeAtTheDesktopsFontSizes) {
    const QString texts[] = {QStringLiteral("总数："), QStringLiteral("1234567"), QStringLiteral("进程："),
                             QStringLiteral("200000"), QStringLiteral("传真："),  QStringLiteral("99999999")};
    for (const int points : {9, 10, 11, 12, 16}) {
        SCOPED_TRACE(points);
        QFont desktop = QApplication::font();
        desktop.setPointSize(points);
        const DesktopFont font(desktop);
        QWidget window;
        window.setFont(SongTi());
        auto* column = new QVBoxLayout(&window);
        auto* bar = new StatusBar(&window);
        column->addWidget(bar);
        window.resize(653, 60);
        for (int i = 0; i < StatusBar::kPanelCount - 1; ++i) {
            bar->SetPanelText(i, texts[i]);
        }
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(bar->font().pointSize(), points);
        EXPECT_GE(bar->height(), StatusBar::kHeight);
        for (int i = 0; i < StatusBar::kPanelCount - 1; ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            EXPECT_TRUE(ShownWhole(*bar->Panel(i)));
            EXPECT_GE(bar->Panel(i)->width(), StatusBar::kFixedWidths[static_cast<std::size_t>(i)]);
        }
        // A short text gives the panel its design width back.
        bar->SetPanelText(1, QStringLiteral("7"));
        QApplication::processEvents();
        if (QFontMetrics(bar->font()).horizontalAdvance(QStringLiteral("7")) < 30) {
            EXPECT_EQ(bar->Panel(1)->width(), StatusBar::kFixedWidths[1]);
        }
    }
}

}  // namespace
}  // namespace tavrisk::app
