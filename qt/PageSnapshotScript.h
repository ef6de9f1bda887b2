#pragma once

#include "harvest/SearchRun.h"
#include "platform/SearchEngine.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace tavrisk::qt {

// The script the web view runs in the shown document to take a snapshot: one
// expression whose value is an object with the document's address ("href"),
// its title ("title"), its body text ("text"), how it links to a further
// result page ("next": "", "link" or "hidden"), whether the document has
// been parsed whole ("parsed") and its first 16 frames ("frames": each its
// address and, where the frame's document may be read, its title).
// The document's next-page link is looked for by the rule given, by default
// the engine's (Engine().nextPage).
QString PageSnapshotScript(const NextPageRule& rule);
QString PageSnapshotScript();

// The script's answer as the run reads it: text and title in GBK with line
// feeds as CR LF, the address as it was given. An answer that is not such an
// object (no document, no body yet) gives an empty snapshot.
PageSnapshot PageSnapshotFromScript(const QVariant& result);

// Body text as the browser gives it -> the page text of a run: line feeds as
// CR LF, GBK bytes.
std::string PageTextFromBrowser(const QString& text);

// The script that stamps a new document with the number of the navigation
// it came from, run at its creation in the snapshot script's world. The
// snapshot script's answer carries that stamp ("navigation"); an answer
// without one (a document made before any stamp) gives 0.
QString NavigationStampScript(std::uint64_t navigation);
std::uint64_t SnapshotNavigation(const QVariant& result);
// Whether the answer's document had been parsed whole: one still being parsed
// may lack the text and links further down.
bool SnapshotParsed(const QVariant& result);
// Whether the answer's document is an about: document (about:blank), which
// no request made.
bool SnapshotOfBlankDocument(const QVariant& result);

}  // namespace tavrisk::qt
