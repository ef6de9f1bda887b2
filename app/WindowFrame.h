#pragma once

#include <QString>

class QFont;

namespace tavrisk::app {

// What the program may assume of the frame and the place a desktop gives its
// windows.
//
// On X11 (and the other platforms Qt offers but Wayland) a program places its
// own top-level windows, and the window manager draws their title bars. On
// Wayland the compositor places every window and ignores a position a program
// asks for; the title bar is drawn by the compositor or, where it draws none
// (weston, GNOME), by Qt itself, in a font the program is not told.

// Whether the program may place its own top-level windows on the platform
// named (QGuiApplication::platformName(): "xcb", "wayland", "wayland-egl",
// "offscreen", ...). Where it may not, nothing calls move() on a top-level
// window or depends on where one stands.
bool PlacesOwnWindows(const QString& platformName);
// The same for the platform the application runs on.
bool PlacesOwnWindows();

// The width a window needs so that a title bar shows its whole caption: the
// caption in bold, in the largest of the window's font and the title font
// the platform reports, plus the bar's icon, its three buttons and margins.
// Where the program does not place its windows, the title bar's font is
// unknown and its caption may be centred across the whole bar: the caption is
// measured in Qt's own title bar font as well, and the room of the icon and
// the buttons is kept on both sides.
int CaptionWidth(const QString& caption, const QFont& font, const QString& platformName);
// The same on the platform the application runs on.
int CaptionWidth(const QString& caption, const QFont& font);

}  // namespace tavrisk::app
