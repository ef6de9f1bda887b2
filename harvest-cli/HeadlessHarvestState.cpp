// The parts of HeadlessHarvest that keep a run in a state file and wait out
// the engine's verification page.
#include "harvest-cli/HeadlessHarvest.h"

#include "harvest/PageLines.h"
#include "harvest/RunState.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/FileError.h"
#include "platform/NumberConversion.h"
#include "platform/RunOptions.h"
#include "platform/SearchEngine.h"
#include "platform/TerminalText.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <ostream>

namespace tavrisk::harvest_cli {

namespace {

// Wall-clock seconds since the epoch; RunKeeper takes it as its clock, and WaitOutVerification
// uses it to work out when a wait ends.
std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Local hour and minute of an epoch second, such as "14:05", for the "Waiting until" message; the
// 16-byte buffer easily holds the five characters and the terminator.
std::string ClockTime(std::int64_t epoch) {
    const time_t t = static_cast<time_t>(epoch);
    tm local{};
    localtime_r(&t, &local);
    char text[16];
    strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

}  // namespace

// With no --state path nothing is kept and the run starts as usual. Otherwise the keeper decides
// the place to begin at. A refused or unreadable state ends with exit 2, and a finished one with
// exit 0; both return false so Start never clicks Search. On success the place is passed on
// through options_.start and run_.FirstPageOffset, which the run reads when N2Click starts it.
bool HeadlessHarvest::OpenState() {
    if (options_.keeping.statePath.empty()) {
        return true;
    }
    keeper_.emplace(options_.keeping.statePath, Now);
    std::optional<std::int64_t> start;
    if (options_.keeping.startGiven) {
        // A negative --start is clamped to 0, so "-3" begins at the first keyword. Per the --state
        // help, giving a place is what lets a changed keyword file be accepted.
        start = std::max(0, StrToInt(options_.start));
    }
    RunKeeper::Place place;
    try {
        // Besides the list's identity and count, the keeper gets the -o path, the page limit and
        // the de-duplication setting, and a callback that returns keyword i by its index.
        place = keeper_->Open(IdentifyList(options_.keywordFile), static_cast<std::int64_t>(keywords_.Count()),
                              options_.output, options_.pages, options_.dedupe, start,
                              [this](std::int64_t i) { return keywords_.Item(static_cast<std::size_t>(i)); });
    } catch (const RunKeeper::Refused& e) {
        // With keeper_ empty, Requests, PageWritten and RunEnded treat the run as one without a
        // state.
        keeper_.reset();
        err_ << "tavrisk-harvest: " << e.what() << std::endl;
        End(2);
        return false;
    } catch (const SystemError& e) {
        // A state that cannot be read (another program's file, a newer
        // format, cut short) is kept as it is: the run does not start.
        keeper_.reset();
        err_ << "tavrisk-harvest: " << GbkForTerminal(e.Message()) << std::endl;
        End(2);
        return false;
    }
    // A finished state is not started again; the exit status is 0 because the list was already
    // searched to its end.
    if (place.AlreadyFinished) {
        err_ << "tavrisk-harvest: the run kept in " << options_.keeping.statePath
             << " has finished; remove that file to search its list again" << std::endl;
        End(0);
        return false;
    }
    for (std::string& number : place.Seen) {
        seen_.Add(std::move(number));
    }
    // Marks how many of seen_'s numbers the state already holds, so PageWritten sends only the
    // ones added after this point.
    seenRecorded_ = seen_.Count();
    const RunState& state = keeper_->State();
    // Counts carry over only on a resume; a state that starts fresh begins at zero.
    foundBefore_ = place.Resumed ? state.FoundCount : 0;
    failedBefore_ = place.Resumed ? state.FailedLoads : 0;
    // InputBox returns options_.start, so the run takes the keeper's keyword index through its
    // start prompt.
    options_.start = std::to_string(place.KeywordIndex);
    run_.FirstPageOffset = place.PageOffset;
    dryPages_ = place.Resumed ? state.DryPages : 0;
    if (place.Resumed) {
        err_ << "tavrisk-harvest: resuming the run kept in " << options_.keeping.statePath << " at keyword "
             << place.KeywordIndex + 1 << " of " << keywords_.Count() << ", page "
             << place.PageOffset / Engine().pageStep + 1 << "; " << foundBefore_ << " numbers found before"
             << std::endl;
        if (place.OutputCut > 0) {
            err_ << "tavrisk-harvest: " << place.OutputCut << " bytes at the end of " << options_.output
                 << " were written for a page the state had not recorded; they were taken off, as that page is "
                    "read again"
                 << std::endl;
        }
    }
    return true;
}

// The keeper's count covers every run of its list. Without a state, only this view's loads,
// succeeded and failed, are counted.
std::int64_t HeadlessHarvest::Requests() const {
    // The state counts every page read and every verification page met,
    // over all the runs of its list; without one, the view's loads tell.
    if (keeper_) {
        return keeper_->State().Requests;
    }
    return static_cast<std::int64_t>(view_.LoadsSucceeded()) + view_.LoadsFailed();
}

void HeadlessHarvest::PageWritten() {
    // nextKeywordIndex_ already points past the keyword being read, so the page just written
    // belongs to the index before it.
    const int current = nextKeywordIndex_ - 1;
    // A keyword's first page starts the count; a page asked for again after
    // a wait, or at a resume from the state, goes on with it.
    if (run_.PageOffset == Engine().pageStep) {
        dryPages_ = 0;
    }
    // A page that appended no number adds one to the count, and any number resets it. With
    // stopAfterDry 3, the third empty page in a row clears MorePages, so the run moves on to the
    // next keyword.
    dryPages_ = pageNumbers_ == 0 ? dryPages_ + 1 : 0;
    if (options_.keeping.stopAfterDry > 0) {
        if (dryPages_ >= options_.keeping.stopAfterDry && run_.MorePages) {
            // The keyword's later pages are not asked for.
            run_.MorePages = false;
            err_ << "tavrisk-harvest: " << dryPages_ << " pages in a row without a new number; on to the next keyword"
                 << std::endl;
        }
    }
    // The first page written after a wait proves the engine answers again. Its page number is one
    // step back from PageOffset: PageOffset 30 with step 10 gives page 3.
    if (probing_) {
        probing_ = false;
        wait_->Resumed();
        err_ << "tavrisk-harvest: the engine answers with results again; the run goes on" << std::endl;
        RunNotify(options_.keeping.notify, "resumed", run_.CurrentKeyword,
                  (run_.PageOffset - Engine().pageStep) / Engine().pageStep + 1, run_.CurrentUrl,
                  options_.keeping.statePath, err_);
    }
    if (!keeper_) {
        return;
    }
    const bool more = run_.MorePages;
    // The next place is the same keyword at the current offset while pages remain, or the
    // following keyword from offset 0; past the last keyword, the keyword recorded is empty.
    const std::int64_t nextIndex = more ? current : current + 1;
    const std::string nextKeyword = static_cast<std::size_t>(nextIndex) < keywords_.Count()
                                        ? keywords_.Item(static_cast<std::size_t>(nextIndex))
                                        : std::string();
    std::vector<std::string> newSeen;
    for (std::size_t i = seenRecorded_; i < seen_.Count(); ++i) {
        newSeen.push_back(seen_.Item(i));
    }
    seenRecorded_ = seen_.Count();
    struct stat output {};
    // The size of the -o file records how far its numbers go, and a resume cuts off any bytes
    // beyond it. If fstat fails, the write error ends the run.
    if (fstat(output_.Descriptor(), &output) != 0) {
        ThrowStreamWriteError();
    }
    keeper_->PageDone(nextIndex, nextKeyword, more ? run_.PageOffset : 0, dryPages_,
                      static_cast<std::uint64_t>(output.st_size), newSeen, TotalFound(),
                      failedBefore_ + view_.LoadsFailed());
}

void HeadlessHarvest::WaitOutVerification() {
    // The run stepped back to the keyword it was reading; the page it asked
    // for is the one to ask for again.
    const int index = nextKeywordIndex_;
    // The offset has already moved past the page that was asked for, so that page is one step
    // back, never below 0: PageOffset 10 with step 10 gives 0.
    const int offset = std::max(0, run_.PageOffset - Engine().pageStep);
    // The wait is created once and kept across verification pages, so its backoff and give-up time
    // carry from one page to the next; the random source gives it a number in [0,1).
    if (!wait_) {
        wait_.emplace(scheduler_, options_.keeping.backoff, options_.keeping.giveUpAfter,
                      [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); });
    }
    const std::optional<std::int64_t> wait = wait_->Verification([this, index, offset] { Probe(index, offset); });
    // An empty wait means the give-up time is spent. The state's verification mark is cleared and
    // the run ends with kExitVerification.
    if (!wait) {
        if (keeper_) {
            keeper_->Verification(0);
        }
        err_ << "tavrisk-harvest: the engine still asks for verification after "
             << FormatDuration(wait_->WaitedMs() / 1000) << " of waiting; giving up at ";
        TellPlace(index);
        err_ << std::flush;
        End(kExitVerification);
        return;
    }
    waitMs_ = *wait;
    // Milliseconds are rounded up to whole seconds: 90001 ms waits until 91 s from now. That
    // second goes into the state and is shown as a clock time.
    const std::int64_t until = Now() + (*wait + 999) / 1000;
    if (keeper_) {
        keeper_->Verification(until);
    }
    err_ << "tavrisk-harvest: the search engine asked for verification at ";
    TellPlace(index);
    err_ << "Waiting until " << ClockTime(until) << " (" << FormatDuration((*wait + 999) / 1000)
         << "), then asking for the same page once" << std::endl;
    RunNotify(options_.keeping.notify, "verification", run_.CurrentKeyword, offset / Engine().pageStep + 1,
              run_.CurrentUrl, options_.keeping.statePath, err_);
}

// The run may have ended while the timer ran; then nothing is asked for. Otherwise this start's
// count is moved into foundBefore_, which counts the numbers found before the last start. The same
// keyword and page are asked for through options_.start and FirstPageOffset, just as OpenState
// sets them. An error raised while starting ends the run through Fail.
void HeadlessHarvest::Probe(int index, int offset) {
    if (exitCode_) {
        return;
    }
    if (keeper_) {
        keeper_->Waited(waitMs_ / 1000);
        keeper_->Reading();
    }
    foundBefore_ += foundCount_;
    probing_ = true;
    options_.start = std::to_string(index);
    run_.FirstPageOffset = offset;
    CatchErrors([this] { run_.N2Click(); }, [this](const std::string& gbkMessage) { Fail(gbkMessage); });
}

}  // namespace tavrisk::harvest_cli
