#pragma once

namespace tavrisk::qt {

// The locale the web engine speaks in its own pages (the error page of an
// address that cannot be reached, for one): simplified Chinese, like the rest
// of the program.
inline constexpr const char* kWebEngineLanguage = "zh-CN";

// Adds "--lang=zh-CN" to QTWEBENGINE_CHROMIUM_FLAGS, keeping the flags already
// there; a "--lang" the user gave wins. The engine reads the variable once,
// when it starts, so this must run before the first web view is made. It
// touches nothing else: Qt's own locale (numbers, dates in widgets) stays as
// it is.
void UseChineseWebEngineLocale();

// What both programs set before their QApplication exists: the Chinese locale
// above, the sandbox off when running as root (Qt WebEngine refuses it there;
// a value the user set is kept), and contexts shared from the start, since
// the web view starts late, on the first page.
void PrepareWebEngine();

// Keeps a program's terminal to its own lines: Qt's notices (the graphics
// back end, the web engine's start-up report) and the browser's own log lines
// stay off standard error, and only a fatal message is shown, after
// "program: ". With TAVRISK_HARVEST_DEBUG set, everything is shown as Qt
// would. Runs before the QApplication is made (the browser reads its flags
// once, when it starts).
void QuietQtMessages(const char* program);

}  // namespace tavrisk::qt
