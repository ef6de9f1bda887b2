// Build tool: renders the program icon (SVG) at the icon theme's bitmap
// sizes, as OUTDIR/<n>x<n>/apps/NAME.png, for the install tree.
//   tavrisk-render-icons SOURCE.svg OUTDIR NAME SIZE...
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

// Each SIZE is read strictly as a whole decimal number from 1 to 1024, anything else stopping the
// tool with exit code 2, like too few arguments. Every size gets a fresh transparent square image,
// and the whole SVG is drawn antialiased into that square, with the folder made as needed. An
// unreadable SVG or a file that cannot be written ends the run with code 1. Sizes listed before a
// failure stay written, and success returns 0.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: tavrisk-render-icons SOURCE.svg OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "tavrisk-render-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "tavrisk-render-icons: bad size %s\n", argv[i]);
            return 2;
        }
        const int n = static_cast<int>(size);
        QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(n);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, name);
        if (!QDir().mkpath(apps) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "tavrisk-render-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
