#pragma once

#include "harvest/PageSnapshot.h"

#include <optional>
#include <string>

namespace tavrisk {

// A place in the keyword list: the keyword being read and one of its pages.
struct RunPlace {
    int KeywordIndex = 0;  // 0-based index in the keyword list
    int PageOffset = 0;    // the page's offset (pn)
    bool operator==(const RunPlace&) const = default;
};

// A run that the engine's verification page stopped, left for the user to
// complete the verification in the view.
struct VerificationStop {
    RunPlace Place;          // the keyword read and the page the verification took the place of
    std::string Keyword;     // that keyword's line (trimmed, it is the query)
    std::string SearchHost;  // the engine's host the run searched
};

// Whether the page the view shows after a verification stop lets the run go
// on, and where. It does once the view shows one of the engine's result
// pages on the search host (IsResultPage) that is not the verification page
// (IsEngineVerificationPage): the engine answers with results again, so the
// verification was completed. The run then goes on at the stop's own place,
// whichever result page the view shows (the engine may lead the user to
// another). Nothing for a page not shown yet, a page without an address or
// on another host (about:blank, the engine's verification host, a site a
// link led to), the verification page, and a page of the search host that
// is no result page (the engine's home page, an error page).
std::optional<RunPlace> PlaceToGoOn(const VerificationStop& stop, const PageSnapshot& shown);

// Status panel 6 when a run goes on by itself after a verification (GBK).
const std::string& GoingOnAfterVerificationText();

}  // namespace tavrisk
