#include "app/Icons.h"

#include "tests/qtsupport/QtTestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tavrisk::app {
namespace {

// Set in the child process that runs the program's icons without any plugin.
constexpr char kNoPluginsVariable[] = "TAVRISK_ICONS_TEST_NO_PLUGINS";

struct Case {
    const char* name;
    QIcon icon;
    QString resource;
};

std::vector<Case> EveryIcon() {
    std::vector<Case> cases = {
        {"program", ProgramIcon(), QStringLiteral(":/telephone.svg")},
        {"tray fallback", SvgIcon(QStringLiteral(":/about/telephone.svg")), QStringLiteral(":/about/telephone.svg")},
    };
    for (const char* button : {"import", "search", "stop", "save", "progress", "merge", "create", "about", "exit"}) {
        cases.push_back({button, ButtonIcon(QString::fromLatin1(button)),
                         QStringLiteral(":/buttons/%1.svg").arg(QString::fromLatin1(button))});
    }
    return cases;
}

// The SVG drawn straight at `pixels`, as the icon should give it.
QImage Drawn(const QString& resource, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

int OpaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// Every icon gives a picture at 1x and at 2x scale, the 2x one drawn at
// twice the pixels rather than enlarged; the greyed variant differs.
void ExpectEveryIconDrawn() {
    for (const Case& c : EveryIcon()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.icon.isNull());
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(ratio);
            const QPixmap pixmap = c.icon.pixmap(QSize(16, 16), ratio);
            const auto pixels = static_cast<int>(16 * ratio);
            ASSERT_EQ(pixmap.size(), QSize(pixels, pixels));
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_GT(OpaquePixels(image), pixels * pixels / 8) << "the icon is (nearly) empty";
            EXPECT_EQ(image, Drawn(c.resource, pixels));
        }
        EXPECT_NE(c.icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage(),
                  c.icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage());
    }
}

TEST(IconsTest, EveryIconDrawnSharpAtOneAndTwoTimesScale) {
    ExpectEveryIconDrawn();
}

// A system without Qt's SVG image and icon plugins (Debian 13 ships them in a
// package of their own, only recommended): a child process of this test,
// whose plugin folders are an empty one, draws every icon all the same.
TEST(IconsTest, DrawnWithoutQtsSvgPlugins) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kNoPluginsVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=IconsWithoutPlugins.*")});
    // A guard against a hang only.
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not end";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(IconsWithoutPlugins, EveryIconDrawn) {
    if (qEnvironmentVariableIsEmpty(kNoPluginsVariable)) {
        GTEST_SKIP() << "run in a child process by IconsTest.DrawnWithoutQtsSvgPlugins";
    }
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QCoreApplication::setLibraryPaths({empty.path()});
    // The conditions hold: no SVG image reader, and an icon loaded the usual
    // way from the SVG file (its resource registered) gives no picture.
    ASSERT_FALSE(ProgramIcon().isNull());
    ASSERT_FALSE(QImageReader::supportedImageFormats().contains("svg"));
    ASSERT_TRUE(QIcon(QStringLiteral(":/telephone.svg")).pixmap(QSize(16, 16)).isNull());
    ExpectEveryIconDrawn();
}

}  // namespace
}  // namespace tavrisk::app
