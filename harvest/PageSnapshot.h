#pragma once

// What the web view shows at one moment, as the run, the verification rule
// and --check read it.

#include <string>
#include <vector>

namespace tavrisk {

// How the document shown links to a further result page, as the view sees
// it in the document itself (not only in the rendered text).
enum class NextPageLink {
    None,    // no such link, or the view cannot tell
    Link,    // a link whose text is 下一页, optional blanks, then > or ＞
    Hidden,  // such a link whose word the page's style hides (an arrow only)
};

// A frame of the document shown, as the view sees it.
struct PageFrame {
    std::string Title;     // GBK
    std::string Location;  // the frame's address
    bool operator==(const PageFrame&) const = default;
};

// What the view shows at one moment, every field taken from one document.
struct PageSnapshot {
    std::string Text;      // body text, GBK, block boundaries as CR LF
    std::string Location;  // address of the document the text came from; empty when unknown
    std::string Title;     // the document's title, GBK
    NextPageLink NextLink = NextPageLink::None;
    // The document's frames, for a view that reads them (the verification
    // may come inside one); empty otherwise.
    std::vector<PageFrame> Frames;
    // False when the view has nothing from the page requested last (it still
    // shows the page before it): such a snapshot is not to be read.
    bool Current = true;
    bool operator==(const PageSnapshot&) const = default;
};

}  // namespace tavrisk
