/*
 * Implements --check by loading the first result page of one keyword in a web view and reading it
 * the way a run would. CheckEngine builds the address from the template and host, then runs a
 * local event loop until that page's document is there, the load fails or stops, or the timer
 * ends. It hands the snapshot to ReportEngineCheck, which prints one line per finding on err and
 * chooses the exit status. An error thrown inside goes through CatchErrors to ReportError and
 * leaves the status at 1.
 */
#include "harvest-cli/EngineCheck.h"

#include "harvest/FaxExtractor.h"
#include "harvest/PageLines.h"
#include "harvest/QueryTemplate.h"
#include "harvest/QueryUrl.h"
#include "harvest/SearchHost.h"
#include "harvest/SeenNumbers.h"
#include "harvest/VerificationPage.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/TerminalText.h"
#include "qt/WebViewPage.h"

#include <QEventLoop>
#include <QTimer>

#include <ostream>
#include <vector>

namespace tavrisk::harvest_cli {

namespace {

// After this many milliseconds the wait ends, whatever state the view is in; loaded then depends
// only on whether a current snapshot exists.
constexpr int kCheckLoadMs = 60000;  // the most --check waits for the page's document

// The numbers a page's lines give, in page order.
class CollectedNumbers : public NumberSink {
public:
    // Appends in call order, so numbers keeps exactly what ExtractFaxNumbers passed, in the order
    // it passed them.
    void AppendNumber(const std::string& number) override { numbers.push_back(number); }
    std::vector<std::string> numbers;
};

}  // namespace

int ReportEngineCheck(const std::string& url, bool loaded, const PageSnapshot& page, const std::string& keyword,
                      std::ostream& err) {
    // The rules of a run: a page the engine sent the view to away from the
    // search host (the host of the address requested) is not read.
    const std::string searchHost = HostOfAddress(url);
    // An empty Location counts as on the host, so its text is still read; an off-host page yields
    // no lines, which leaves numbers found at zero and next page at no.
    const bool onSearchHost = page.Location.empty() || IsOnSearchHost(page.Location, searchHost);
    const std::vector<std::string> lines = onSearchHost ? PageTextLines(page.Text) : std::vector<std::string>();
    SeenNumbers seen;
    CollectedNumbers found;
    ExtractFaxNumbers(lines, seen, false, found);
    // Checked with the trimmed keyword, whether or not the page is on the host, and it outranks
    // every other outcome below.
    const bool verification = IsEngineVerificationPage(page, TrimKeywordLine(keyword), searchHost);
    const bool next = onSearchHost && ShowsNextPage(lines, page.NextLink);

    err << "tavrisk-harvest --check: " << UntrustedGbkForTerminal(keyword) << '\n'
        << "  requested:     " << url << '\n'
        << "  loaded:        " << (loaded ? "yes" : "no, the view shows what it could") << '\n'
        << "  address:       " << EscapeTerminalControls(page.Location)
        << (onSearchHost ? "" : " (not on the search host " + searchHost + ": not read)") << '\n'
        << "  title:         " << UntrustedGbkForTerminal(page.Title) << '\n'
        << "  lines of text: " << lines.size() << '\n'
        << "  numbers found: " << found.numbers.size();
    // Lists at most five numbers, opening with " (" and joining the rest with ", "; with seven
    // found, five are printed and the next statement closes with ", ...)".
    for (std::size_t n = 0; n < found.numbers.size() && n < 5; ++n) {
        err << (n == 0 ? " (" : ", ") << found.numbers[n];
    }
    err << (found.numbers.empty() ? "" : found.numbers.size() > 5 ? ", ...)" : ")") << '\n';
    err << "  next page:     ";
    // Any NextLink value other than Link or Hidden is reported as the text marker.
    if (!next) {
        err << "no";
    } else if (page.NextLink == NextPageLink::Link) {
        err << "yes, a link to the next result page with its word shown";
    } else if (page.NextLink == NextPageLink::Hidden) {
        err << "yes, a link to the next result page whose word the page's style hides";
    } else {
        err << "yes, the marker " << GbkForTerminal(NextPageMarker()) << " in the text";
    }
    err << '\n' << "  verification:  " << (verification ? "yes, the engine asks to verify" : "no") << '\n';
    // The checks run in this order: verification, then load failure, then off-host, then no next
    // page; only a page passing all four returns 0.
    if (verification) {
        err << "The engine shows its verification page: complete it in a browser before searching.\n";
        return kExitVerification;
    }
    if (!loaded) {
        err << "The page did not load: is the engine's host or address right?\n";
        return 1;
    }
    if (!onSearchHost) {
        err << "The engine sent the view away from the search host " << searchHost
            << ": a search would read none of its pages. Is the host right?\n";
        return 1;
    }
    if (!next) {
        err << "No result page with a next-page link: a search would take one page per keyword.\n";
        return 1;
    }
    err << "The program and the engine agree: a search pages through the results.\n";
    return 0;
}

int CheckEngine(const HarvestOptions& options, std::ostream& err) {
    int status = 1;
    CatchErrors(
        [&] {
            const QueryTemplate address = options.urlTemplate.value_or(QueryTemplate());
            const QueryTemplate::KeywordAddress first = address.ForKeyword(options.checkKeyword, options.host);
            const std::string url = BuildPageUrl(first.base, 0, first.tail);
            qt::WebViewPage view(nullptr);
            view.Navigate(url);
            // What a run's tick would read once the page's document is there:
            // the first snapshot of it, parsed whole, or the load's failure.
            // Its images need not have come, and the page's own navigations
            // (its no-script refresh) are not followed, so every try reads the
            // same document.
            using Outcome = qt::WebViewPage::LoadOutcome;
            const auto settled = [&view] {
                return view.Snapshot().Current || view.Outcome() == Outcome::Failed ||
                       view.Outcome() == Outcome::Stopped;
            };
            QEventLoop loop;
            QObject::connect(&view, &qt::WebViewPage::PageChanged, &loop, [&] {
                if (settled()) {
                    loop.quit();
                }
            });
            QTimer::singleShot(kCheckLoadMs, &loop, &QEventLoop::quit);
            // Checked once before the loop, because a view that has already settled may send no
            // further PageChanged, and the loop would then end only on the timer.
            if (!settled()) {
                loop.exec();
            }
            // A Stopped outcome with a current snapshot counts as loaded; a Failed outcome never
            // does, even when a document is shown.
            const bool loaded = view.Snapshot().Current && view.Outcome() != Outcome::Failed;
            status = ReportEngineCheck(url, loaded, view.Snapshot(), options.checkKeyword, err);
        },
        [&err](const std::string& gbkMessage) { ReportError(err, gbkMessage); });
    return status;
}

}  // namespace tavrisk::harvest_cli
