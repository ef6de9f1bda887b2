#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tavrisk::qt {

// GBK bytes of the system -> what a widget shows, and back.
QString Qs(std::string_view gbk);
std::string Gbk(const QString& text);
// A file-system path (UTF-8 bytes) <-> QString.
QString PathToQs(std::string_view path);
std::string QsToPath(const QString& path);

}  // namespace tavrisk::qt
