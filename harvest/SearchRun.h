#pragma once

#include "harvest/FaxExtractor.h"
#include "harvest/FoundNumber.h"
#include "harvest/PageLines.h"
#include "harvest/PageSnapshot.h"
#include "harvest/QueryTemplate.h"
#include "harvest/SeenNumbers.h"
#include "harvest/VerificationResume.h"
#include "platform/StepTimer.h"
#include "platform/StringList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrisk {

// The panels of the main window's status bar, counted from 0. A caption
// stands before each of the three counts; the last panel takes the rest of
// the bar.
inline constexpr int kStatusLineCountCaption = 0;  // "总数："
inline constexpr int kStatusLineCount = 1;         // lines of the keyword list imported last
inline constexpr int kStatusKeywordCaption = 2;    // "进程："
inline constexpr int kStatusKeyword = 3;           // the keyword taken last, counted from 1
inline constexpr int kStatusFoundCaption = 4;      // "传真："
inline constexpr int kStatusFound = 5;             // numbers found by the run
inline constexpr int kStatusProgress = 6;          // the run's and the commands' messages

// Why a run ended; each run that started ends exactly once.
enum class RunEnd {
    Finished,      // it went through the keyword list
    Stopped,       // the Stop command (a user, a signal): the pending page was harvested
    Verification,  // the engine answered with its verification page; the run keeps its place
    Halted,        // an error stopped it (raised in a tick, or by the first page request)
};

// What a search run needs of the main window. All texts are GBK bytes.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // Status bar panel, counted from 0.
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    // The Search, Stop and Import commands (their tool bar buttons).
    virtual void SetCommandsEnabled(bool search, bool stop, bool import) = 0;
    // The option strip, read afresh at every use: interval in seconds, pages
    // per keyword, the auto-save box, the de-duplication box.
    virtual int IntervalSeconds() = 0;
    virtual int PageLimit() = 0;
    virtual bool AutoSaveChecked() = 0;
    virtual bool DeduplicateChecked() = 0;
    // A run is about to start: the prompt was answered and the result list is
    // emptied next.
    virtual void RunStarting() {}
    // The Stop command was taken (panel 6 says so): the pending tick
    // harvests its page, and the run ends as Stopped.
    virtual void RunStopping() {}
    // The run has ended: its timer is off and its last steps are done (the
    // progress written, panel 6 and the commands set). Halted is told before
    // the error goes on to the guard; Verification before its information
    // box. A run stopped and then replaced by a new start before its pending
    // tick came ends as Stopped just before the new RunStarting.
    virtual void RunEnded(RunEnd /*reason*/) {}
    // The result list: emptied at the start of a run; each new number is
    // appended at its end. The appends of one page come between
    // BeginResults and EndResults, so that a window may write the page's
    // numbers in one batch at EndResults; an error EndResults raises then
    // reaches the tick like one of AppendResult.
    virtual void ClearResults() = 0;
    // source: the keyword, page offset and URL of the page read; the window
    // adds the time.
    virtual void AppendResult(const std::string& number, const NumberSource& source) = 0;
    virtual void BeginResults() {}
    virtual void EndResults() {}
    // Paints the window now, before the handler returns.
    virtual void RepaintNow() = 0;

    // Modal boxes. While one is open, timer ticks still run (a nested loop).
    virtual void InformationBox(const std::string& text) = 0;
    // The application title as caption, no icon.
    virtual void PlainMessageBox(const std::string& text) = 0;
    // The text accepted with OK, or nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                                const std::string& value) = 0;
};

// The web view. Navigate returns at once while the page loads in the
// background; it may raise an error.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual void Navigate(const std::string& url) = 0;
    // Everything a tick reads of the page, at once: what the document shown
    // at this moment holds (loaded, partly loaded, or still the previous one).
    // It may raise an error.
    virtual PageSnapshot Snapshot() = 0;
    // The page shown is left for the user to complete (the engine's
    // verification): its own scripts may run until the next Navigate, on the
    // addresses onEngine takes (the engine's own hosts) and nowhere else.
    virtual void AllowPageScripts(const std::function<bool(const std::string& location)>& /*onEngine*/) {}
};

// A page asked for that never showed by its tick: the keyword line and the
// page's offset (pn).
struct UnreadPage {
    std::string Keyword;
    int Offset = 0;
    bool operator==(const UnreadPage&) const = default;
};

// What a run calls outside the window.
struct RunServices {
    // Text of a local IPv4 address, or empty; "127.0.0.1" means off line.
    std::function<std::string()> GetLocalAddress;
    // Writes the options and the progress to the settings file. An error it
    // raises must reach the run (it halts the run).
    std::function<void()> SaveProgress;
};

// Fields of the search state that the run shares with the rest of the program.
struct RunFields {
    StringList& KeywordList;        // read only
    StringList& PageLines;          // refilled at every tick
    int& NextKeywordIndex;          // 0-based index of the next keyword to take
    int& FoundCount;                // reset at every start
    SeenNumbers& Seen;              // the de-duplication memory, never emptied
    const std::string& SearchHost;  // the engine's host in the query URLs
};

// The search run: works through the keyword list page by page, paced by the
// step timer. The owner connects the timer's handler to Timer1Timer inside its
// error guard; an error raised in a tick leaves the timer off, so the run halts.
class SearchRun {
public:
    SearchRun(RunWindow& window, PageSource& view, StepTimer& timer, RunServices services, RunFields fields);

    void N2Click();       // Search command
    void N3Click();       // Stop command
    void Button1Click();  // first page of a run
    void Timer1Timer();   // tick
    void HarvestPage();
    void BitBtn1Click();  // finish
    // The engine answered with its verification page: the run ends as after
    // Stop, but keeps its place, so that the next start proposes the
    // interrupted keyword; the page stays shown for the user to complete.
    void StopForVerification();
    // Where the verification stop just made left the run: the interrupted
    // keyword (NextKeywordIndex, stepped back to it) and the page the
    // verification took the place of.
    [[nodiscard]] VerificationStop StoppedForVerification() const;
    // The run goes on by itself at the place a verification stop kept, once
    // the user has completed the verification: a new run, started as the
    // Search command starts one (the window is told RunStarting, the
    // commands, the timer, the first tick 8000 ms on) but without the prompt
    // and the connectivity check, at that keyword and page. The result list
    // and FoundCount go on from the run before, whose numbers they hold.
    // Nothing starts for a place beyond the keyword list.
    void GoOnAt(const RunPlace& place);
    void StartKeyword();
    void RequestPage();
    // The numbers on PageLines: each new one is appended to the result list,
    // counted in FoundCount and shown in panel 5.
    void ExtractFaxNumbers();

    // The engine's query address for the keywords taken from now on (the
    // default one unless the settings or the command line name another).
    void UseQueryTemplate(QueryTemplate address) { address_ = std::move(address); }

    // Run fields owned here.
    int PageOffset = 0;  // pn of the next page to request
    // pn of the first page the next start requests of its keyword (a run
    // resumed in the middle of one); back to 0 once taken.
    int FirstPageOffset = 0;
    std::string QueryBase;
    std::string QueryTail;  // what follows the offset in a page's address
    std::string CurrentUrl;
    std::string CurrentKeyword;  // the keyword line taken last
    std::string PageLocation;    // address of the document read at the last tick
    bool StopRequested = false;
    bool MorePages = false;
    // Pages of the run read on the search host, and the address of the last
    // page the engine sent the view to elsewhere (empty: none).
    int PagesOnSearchHost = 0;
    std::string OffHostLocation;
    // The run read no page of the search host: every page it was shown was
    // elsewhere (OffHostLocation). It then ends as a failure that says where.
    [[nodiscard]] bool ReadNoPageOfTheSearchHost() const;
    // Pages of the run that the view had not shown by their tick (it still
    // showed the page before: a renderer stopped or busy, a server slower
    // than the interval), in the order asked for. Each was read as an empty
    // page; the run ends telling them.
    std::vector<UnreadPage> UnreadPages;
    int ElapsedSeconds = 0;  // interval seconds counted towards the auto-save

    static constexpr int kFirstTickMs = 8000;
    static constexpr int kAutoSaveSeconds = 600;

private:
    // The start shared by the Search command and a run going on after a
    // verification: goingOn keeps the result list and FoundCount.
    void BeginRun(bool goingOn);
    // The tick itself; Timer1Timer ends the run as halted when it raises.
    void Tick();
    // Tells the window that the run ended, once per run.
    void EndRun(RunEnd reason);

    RunWindow& window_;
    PageSource& view_;
    StepTimer& timer_;
    RunServices services_;
    RunFields fields_;
    QueryTemplate address_;
    bool running_ = false;  // started and not yet ended
};

// Texts of the run (GBK).
const std::string& NextPageMarker();   // 下一页>
const std::string& RunStoppingText();  // panel 6 after the Stop command
const std::string& RunFinishedText();  // panel 6 at the end of a run
// Panel 6 at the end of a run that read no page of the search host.
std::string NoPageOnSearchHostText(const std::string& location);
// Panel 6 at the end of a run some of whose pages never showed.
std::string PagesUnreadText(std::size_t unread);

// Whether a page shows a further result page: a line holding the marker, or
// the view's own reading of the document's next link.
bool ShowsNextPage(const std::vector<std::string>& lines, NextPageLink link);

}  // namespace tavrisk
