#pragma once

#include <QFont>

namespace tavrisk::app {

// The program's Chinese text face: 宋体 where it exists, then the CJK fonts
// Debian ships; 12 pixels by default. The first of them, WenQuanYi Zen Hei
// Sharp, draws its Chinese characters from 12-pixel bitmaps and keeps a line
// at 12 pixels (no leading), as 宋体 does, so the design's 12-pixel labels
// and text areas hold their lines; the outline faces after it need 16 to 17
// pixels a line.
QFont SongTi(int pixelHeight = 12);

}  // namespace tavrisk::app
