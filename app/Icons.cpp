#include "app/Icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QVersionNumber>

#include <optional>
#include <utility>

// The resources live in a static library: nothing refers to their object file,
// so they are registered by hand before the first use.
static void RegisterResources() {
    Q_INIT_RESOURCE(resources);
}

namespace tavrisk::app {
namespace {

void EnsureResources() {
    static const bool done = [] {
        RegisterResources();
        return true;
    }();
    (void)done;
}

// Draws the SVG for every pixmap asked of the icon. Qt's own SVG icons come
// from a plugin that a system may not have installed; this engine uses
// nothing but the SVG library linked into the program.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(QString resource) : resource_(std::move(resource)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize pixels(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
        painter->drawPixmap(rect, Draw(pixels, ratio, mode));
    }

    // `size` in device pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        return Draw(size, 1.0, mode);
    }

    // QIcon::pixmap asks here for a pixmap at a pixel ratio. Before Qt 6.8 it
    // gives the size in device pixels (already × scale), from 6.8 on in
    // device-independent pixels. The library the program runs with decides,
    // not the one it was built with: a package built on Debian 12 (Qt 6.4)
    // runs on Debian 13 (Qt 6.8).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale) override {
        static const bool independent = QLibraryInfo::version() >= QVersionNumber(6, 8);
        if (!independent) {
            return Draw(size, scale, mode);
        }
        return Draw(QSize(qRound(size.width() * scale), qRound(size.height() * scale)), scale, mode);
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const QSize natural = NaturalSize();
        return natural.isEmpty() ? QSize() : natural.scaled(size, Qt::KeepAspectRatio);
    }

    [[nodiscard]] QIconEngine* clone() const override { return new SvgIconEngine(resource_); }

    [[nodiscard]] QString key() const override { return QStringLiteral("tavrisk-svg"); }

    bool isNull() override { return NaturalSize().isEmpty(); }

private:
    QSize NaturalSize() {
        if (!natural_) {
            const QSvgRenderer renderer(resource_);
            natural_ = renderer.isValid() ? renderer.defaultSize() : QSize();
        }
        return *natural_;
    }

    QPixmap Draw(const QSize& size, qreal ratio, QIcon::Mode mode) {
        const QSize drawn = actualSize(size, mode, QIcon::Off);
        if (drawn.isEmpty()) {
            return {};
        }
        const QString cacheKey = QStringLiteral("tavrisk-svg:%1:%2x%3:%4")
                                     .arg(resource_)
                                     .arg(drawn.width())
                                     .arg(drawn.height())
                                     .arg(static_cast<int>(mode));
        QPixmap pixmap;
        if (!QPixmapCache::find(cacheKey, &pixmap)) {
            QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QSvgRenderer renderer(resource_);
                QPainter painter(&image);
                renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
            }
            pixmap = QPixmap::fromImage(image);
            if (mode != QIcon::Normal) {
                QStyleOption option;
                option.palette = QApplication::palette();
                pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            }
            QPixmapCache::insert(cacheKey, pixmap);
        }
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    QString resource_;
    std::optional<QSize> natural_;
};

}  // namespace

QIcon SvgIcon(const QString& resource) {
    EnsureResources();
    return QIcon(new SvgIconEngine(resource));
}

QIcon ProgramIcon() {
    return SvgIcon(QStringLiteral(":/telephone.svg"));
}

QIcon ButtonIcon(const QString& name) {
    return SvgIcon(QStringLiteral(":/buttons/%1.svg").arg(name));
}

}  // namespace tavrisk::app
