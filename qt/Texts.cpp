/*
 * Converts between a widget's QString and GBK bytes by way of UTF-8 with FromGbk and ToGbk; paths
 * pass through as UTF-8 unchanged.
 */
#include "qt/Texts.h"

#include "platform/TextCodec.h"

namespace tavrisk::qt {

QString Qs(std::string_view gbk) {
    return QString::fromStdString(FromGbk(gbk));
}

std::string Gbk(const QString& text) {
    return ToGbk(text.toStdString());
}

QString PathToQs(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string QsToPath(const QString& path) {
    return path.toStdString();
}

}  // namespace tavrisk::qt
