#include "harvest/SearchRun.h"

#include "harvest/ConnectivityCheck.h"
#include "harvest/PageLines.h"
#include "harvest/QueryUrl.h"
#include "harvest/VerificationPage.h"
#include "platform/Error.h"
#include "platform/NumberConversion.h"
#include "platform/RunOptions.h"
#include "platform/SearchEngine.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tavrisk {

namespace {

struct RunTexts {
    std::string emptyList = ToGbk("请先导入关键字列表文件");
    std::string promptTitle = ToGbk("搜索参数设置");
    std::string prompt = ToGbk("请输入关键字搜索断点位置        ");
    std::string beyondEnd = ToGbk("搜索断点位置超过关键字文件行数！");
    std::string starting = ToGbk("启动搜索请稍候...");
    std::string searching = ToGbk("正在搜索...");
    std::string stopping = ToGbk("终止搜索...");
    std::string finished = ToGbk("搜索已经结束！");
};

const RunTexts& Texts() {
    static const RunTexts texts;
    return texts;
}

// A snapshot that holds nothing of the page requested last (the view still
// shows the one before) is read as an empty page: no numbers, no next page.
// Its address says nothing of that page either.
PageSnapshot ReadablePage(PageSnapshot page) {
    if (!page.Current) {
        PageSnapshot empty;
        empty.Current = false;
        return empty;
    }
    return page;
}

}  // namespace

const std::string& NextPageMarker() {
    return Engine().textMarker;
}

const std::string& RunStoppingText() {
    return Texts().stopping;
}

const std::string& RunFinishedText() {
    return Texts().finished;
}

bool ShowsNextPage(const std::vector<std::string>& lines, NextPageLink link) {
    // The view's own reading of the document comes first: the engine writes
    // its next link in forms whose text is not the marker.
    if (link != NextPageLink::None) {
        return true;
    }
    for (const std::string& line : lines) {
        if (line.find(NextPageMarker()) != std::string::npos) {
            return true;
        }
    }
    return false;
}

SearchRun::SearchRun(RunWindow& window, PageSource& view, StepTimer& timer, RunServices services, RunFields fields)
    : window_(window), view_(view), timer_(timer), services_(std::move(services)), fields_(fields) {}

void SearchRun::N2Click() {
    if (!CheckConnectivity(services_.GetLocalAddress(),
                           [this](const std::string& text) { window_.InformationBox(text); })) {
        return;
    }
    if (fields_.KeywordList.Count() == 0) {
        throw SystemError(Texts().emptyList);
    }
    // A modal box: a tick still pending from a stopped run may run while it
    // is open, and finishes that run before this one is set up.
    const std::optional<std::string> answer =
        window_.InputBox(Texts().promptTitle, Texts().prompt, std::to_string(fields_.NextKeywordIndex));
    if (!answer) {
        return;
    }
    int& next = fields_.NextKeywordIndex;
    next = StrToInt(*answer);
    if (next < 0) {
        next = 0;
    }
    if (next != 0 && static_cast<std::size_t>(next) >= fields_.KeywordList.Count()) {
        window_.PlainMessageBox(Texts().beyondEnd);
        next = 0;
    }
    window_.RepaintNow();
    BeginRun(false);
}

void SearchRun::GoOnAt(const RunPlace& place) {
    if (place.KeywordIndex < 0 || static_cast<std::size_t>(place.KeywordIndex) >= fields_.KeywordList.Count()) {
        return;
    }
    fields_.NextKeywordIndex = place.KeywordIndex;
    FirstPageOffset = place.PageOffset;
    BeginRun(true);
}

void SearchRun::BeginRun(bool goingOn) {
    // A stopped run whose tick has not come yet is over now: its tick
    // belongs to this run.
    EndRun(RunEnd::Stopped);
    running_ = true;
    window_.RunStarting();
    if (!goingOn) {
        window_.ClearResults();
        fields_.FoundCount = 0;
    }
    StartKeyword();
    PageOffset = std::exchange(FirstPageOffset, 0);
    StopRequested = false;
    MorePages = true;
    PagesOnSearchHost = 0;
    OffHostLocation.clear();
    UnreadPages.clear();
    fields_.PageLines.Clear();
    window_.SetCommandsEnabled(false, true, false);
    // Left as it is when a stopped run's tick is still pending: the timer then
    // keeps that schedule if its interval already is 8000 ms, and otherwise
    // counts afresh from here.
    timer_.SetInterval(kFirstTickMs);
    ElapsedSeconds = 0;
    window_.SetPanelText(kStatusFound, std::to_string(fields_.FoundCount));
    window_.SetPanelText(kStatusProgress, goingOn ? GoingOnAfterVerificationText() : Texts().starting);
    try {
        Button1Click();
    } catch (const std::exception&) {
        // The first request's failure is ignored; the run then halts quietly,
        // unless a stopped run's tick is still pending and carries it on.
        if (!timer_.Enabled()) {
            EndRun(RunEnd::Halted);
        }
    }
}

void SearchRun::Button1Click() {
    RequestPage();
}

void SearchRun::Timer1Timer() {
    try {
        Tick();
    } catch (...) {
        // The timer is off: the error halts the run on its way to the guard.
        EndRun(RunEnd::Halted);
        throw;
    }
}

void SearchRun::Tick() {
    timer_.SetEnabled(false);
    // A value still being typed may lie outside the range; the run keeps to it.
    const int interval = IntervalInRange(window_.IntervalSeconds());
    ElapsedSeconds += interval;
    if (ElapsedSeconds >= kAutoSaveSeconds) {
        ElapsedSeconds = 0;
        if (window_.AutoSaveChecked()) {
            services_.SaveProgress();
        }
    }
    timer_.SetInterval(interval * 1000);
    window_.SetPanelText(kStatusProgress, Texts().searching);
    HarvestPage();
}

void SearchRun::HarvestPage() {
    const PageSnapshot shown = view_.Snapshot();
    if (!shown.Current) {
        UnreadPages.push_back(UnreadPage{CurrentKeyword, PageOffset - Engine().pageStep});
    }
    const PageSnapshot page = ReadablePage(shown);
    if (IsEngineVerificationPage(page, TrimKeywordLine(CurrentKeyword), fields_.SearchHost)) {
        StopForVerification();
        return;
    }
    // A document the view was taken to away from the engine is not read at all.
    const bool onSearchHost = page.Location.empty() || IsOnSearchHost(page.Location, fields_.SearchHost);
    if (page.Current && onSearchHost) {
        ++PagesOnSearchHost;
    } else if (page.Current) {
        OffHostLocation = page.Location;
    }
    std::vector<std::string> lines = onSearchHost ? PageTextLines(page.Text) : std::vector<std::string>();
    PageLocation = page.Location;
    MorePages = onSearchHost && ShowsNextPage(lines, page.NextLink);
    const int pageLimit = PageLimitInRange(window_.PageLimit());
    if (PageOffset >= pageLimit * Engine().pageStep) {
        MorePages = false;
    }
    fields_.PageLines.Clear();
    for (std::string& line : lines) {
        fields_.PageLines.Add(std::move(line));
    }
    ExtractFaxNumbers();
    if (MorePages) {
        if (StopRequested) {
            BitBtn1Click();
        } else {
            RequestPage();
        }
        return;
    }
    PageOffset = 0;
    if (fields_.NextKeywordIndex < 0 ||
        static_cast<std::size_t>(fields_.NextKeywordIndex) >= fields_.KeywordList.Count() || StopRequested) {
        BitBtn1Click();
    } else {
        StartKeyword();
        RequestPage();
    }
}

void SearchRun::BitBtn1Click() {
    timer_.SetEnabled(false);
    services_.SaveProgress();
    window_.SetPanelText(kStatusProgress, ReadNoPageOfTheSearchHost() ? NoPageOnSearchHostText(OffHostLocation)
                                          : UnreadPages.empty()       ? Texts().finished
                                                                      : PagesUnreadText(UnreadPages.size()));
    window_.RepaintNow();
    window_.SetCommandsEnabled(true, false, true);
    EndRun(StopRequested ? RunEnd::Stopped : RunEnd::Finished);
}

bool SearchRun::ReadNoPageOfTheSearchHost() const {
    return PagesOnSearchHost == 0 && !OffHostLocation.empty();
}

std::string NoPageOnSearchHostText(const std::string& location) {
    static const std::string kText = ToGbk("搜索已经结束，但没有读到搜索主机的网页：搜索引擎把网页转到了 ");
    return kText + location;
}

std::string PagesUnreadText(std::size_t unread) {
    return Texts().finished + ToGbk("（") + std::to_string(unread) + ToGbk(" 页未能显示，没有读取）");
}

void SearchRun::StopForVerification() {
    timer_.SetEnabled(false);
    // Written while NextKeywordIndex still counts the interrupted keyword:
    // the settings file keeps the index of that keyword for the next session.
    services_.SaveProgress();
    view_.AllowPageScripts(
        [host = fields_.SearchHost](const std::string& location) { return IsOnEngineHost(location, host); });
    if (fields_.NextKeywordIndex > 0) {
        --fields_.NextKeywordIndex;
    }
    window_.SetPanelText(kStatusProgress, VerificationPanelText());
    window_.RepaintNow();
    window_.SetCommandsEnabled(true, false, true);
    EndRun(RunEnd::Verification);
    window_.InformationBox(VerificationMessage());
}

VerificationStop SearchRun::StoppedForVerification() const {
    return VerificationStop{RunPlace{fields_.NextKeywordIndex, std::max(0, PageOffset - Engine().pageStep)},
                            CurrentKeyword, fields_.SearchHost};
}

void SearchRun::EndRun(RunEnd reason) {
    if (!running_) {
        return;
    }
    running_ = false;
    window_.RunEnded(reason);
}

void SearchRun::N3Click() {
    StopRequested = true;
    window_.SetPanelText(kStatusProgress, Texts().stopping);
    window_.SetCommandsEnabled(true, false, true);
    window_.RunStopping();
}

namespace {

// Appends to the window's result list and counts each number as it comes.
class ResultSink : public NumberSink {
public:
    ResultSink(RunWindow& window, int& foundCount, NumberSource source)
        : window_(window), foundCount_(foundCount), source_(std::move(source)) {}
    void AppendNumber(const std::string& number) override {
        window_.AppendResult(number, source_);
        ++foundCount_;
        window_.SetPanelText(kStatusFound, std::to_string(foundCount_));
    }

private:
    RunWindow& window_;
    int& foundCount_;
    NumberSource source_;
};

// Keeps the result list's update bracket closed on every way out. Closed
// normally, its end may raise (the page's batch could not be written); when
// an error is already on its way, the end's own error gives way to it.
class ResultBracket {
public:
    explicit ResultBracket(RunWindow& window) : window_(window) { window_.BeginResults(); }
    ~ResultBracket() {
        if (open_) {
            try {
                window_.EndResults();
            } catch (...) {
                // The error in flight is the one to tell.
            }
        }
    }
    void Close() {
        open_ = false;
        window_.EndResults();
    }
    ResultBracket(const ResultBracket&) = delete;
    ResultBracket& operator=(const ResultBracket&) = delete;

private:
    RunWindow& window_;
    bool open_ = true;
};

}  // namespace

void SearchRun::ExtractFaxNumbers() {
    ResultBracket bracket(window_);
    // The page read is the one requested last; its numbers are credited to
    // the address the view took its text from (the requested one when the
    // view cannot tell).
    ResultSink sink(window_, fields_.FoundCount,
                    NumberSource{CurrentKeyword, PageOffset - Engine().pageStep,
                                 PageLocation.empty() ? CurrentUrl : PageLocation, 0});
    // The de-duplication box is read at every new number.
    tavrisk::ExtractFaxNumbers(fields_.PageLines.Items(), fields_.Seen,
                               RecordSwitch([this] { return window_.DeduplicateChecked(); }), sink);
    bracket.Close();
}

void SearchRun::StartKeyword() {
    const std::string& line = fields_.KeywordList.Item(static_cast<std::size_t>(fields_.NextKeywordIndex));
    ++fields_.NextKeywordIndex;
    CurrentKeyword = line;
    QueryTemplate::KeywordAddress address = address_.ForKeyword(line, fields_.SearchHost);
    QueryBase = std::move(address.base);
    QueryTail = std::move(address.tail);
}

void SearchRun::RequestPage() {
    CurrentUrl = BuildPageUrl(QueryBase, PageOffset, QueryTail);
    PageOffset += Engine().pageStep;
    window_.SetPanelText(kStatusKeyword, std::to_string(fields_.NextKeywordIndex));
    try {
        view_.Navigate(CurrentUrl);
    } catch (const std::exception&) {
        // A failed load request is ignored: the next tick reads whatever the
        // view shows then, and the run moves on.
    }
    timer_.SetEnabled(true);
}

}  // namespace tavrisk
