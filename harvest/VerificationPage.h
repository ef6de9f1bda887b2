#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

struct PageSnapshot;

// Whether the page shown is the engine's verification page, which it puts in
// place of the results when it suspects automated use:
// - its title is the verification title "百度安全验证", read without blanks,
//   punctuation or invisible characters (unless the query itself is that
//   title: an engine that titles its result pages with the bare query);
// - the address it was taken to has "wappass" or "captcha" (any letter case)
//   in its host or path (the query part is not looked at: a keyword may hold
//   those words);
// - one of its frames (PageSnapshot::Frames) has such a title or address;
// - its text shows the verification words ("百度安全验证", "请完成验证",
//   "请完成下方验证") on a page that is not a result page. A result page is
//   one titled "..._百度搜索", linking to a further result page, or holding
//   result entries (numbers the run would harvest); the words count only
//   outside the repeats of the query (the trimmed keyword), so a keyword
//   holding them never turns its own results into a verification page.
bool IsVerificationPage(const PageSnapshot& page, std::string_view query);

// Whether a page is one of the engine's result pages by what it shows: its
// title ends in "_百度搜索", it links to a further result page (the document's
// link or the text marker), or it holds result entries (numbers the run
// would harvest). The engine's "no results" page is one too, by its title.
bool IsResultPage(const PageSnapshot& page);

// Whether an address is one of the engine's own: a page of the search host
// (IsOnSearchHost) or of the engine's verification host, which for the
// engine's own host (www.baidu.com) is wappass.baidu.com and for a mirror or
// a local engine the search host alone. An empty address (the view cannot
// tell) counts as the engine's.
bool IsOnEngineHost(std::string_view location, std::string_view searchHost);

// The engine's verification: IsVerificationPage for a page shown on one of
// the engine's own hosts, whose frames count only when they are the engine's
// too. A page on any other host (where a result page sent the view) is never
// taken for it, whatever its title or address says: the run does not read it
// and does not hand it to the user with its scripts on.
bool IsEngineVerificationPage(const PageSnapshot& page, std::string_view query, std::string_view searchHost);

// Status panel 6 while a run waits for the verification (GBK).
const std::string& VerificationPanelText();
// What the information box tells the user (GBK).
const std::string& VerificationMessage();

}  // namespace tavrisk
