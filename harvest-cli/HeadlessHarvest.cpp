#include "harvest-cli/HeadlessHarvest.h"

#include "files/KeywordImport.h"
#include "harvest/FoundNumber.h"
#include "harvest/PageLines.h"
#include "harvest/QueryTemplate.h"
#include "harvest/QueryUrl.h"
#include "harvest/RunState.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/FileError.h"
#include "platform/NumberLines.h"
#include "platform/RunOptions.h"
#include "platform/TerminalText.h"
#include "platform/TextCodec.h"
#include "platform/SearchEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ostream>

namespace tavrisk::harvest_cli {

namespace {

// The Import command's steps for the file named on the command line.
class HarvestImport : public KeywordImportWindow {
public:
    HarvestImport(std::string path, std::ostream& err) : path_(std::move(path)), err_(err) {}
    std::optional<std::string> ChooseKeywordFile(const std::string& /*folder*/) override { return path_; }
    void ShowKeywordFilePath(const std::string& /*path*/) override {}
    void SetLineCountText(const std::string& text) override { err_ << text << " keywords in " << path_ << std::endl; }
    void ClearResultList() override {}

private:
    std::string path_;
    std::ostream& err_;
};

}  // namespace

HeadlessHarvest::HeadlessHarvest(HarvestOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)),
      out_(out),
      err_(err),
      timer_(scheduler_, SearchRun::kFirstTickMs),
      view_(nullptr),
      run_(*this, view_, timer_,
           RunServices{
               // The loopback check is the window's: a harvest may well target
               // a local engine, or run where the host name maps to 127.0.0.1.
               [] { return std::string(); },
               // No settings file: the progress is printed instead.
               [] {},
           },
           RunFields{keywords_, pageLines_, nextKeywordIndex_, foundCount_, seen_, options_.host}) {
    timer_.SetOnTimer([this] { Tick(); });
    if (options_.urlTemplate) {
        run_.UseQueryTemplate(*options_.urlTemplate);
    }
    // The page's console is no part of the progress; with the debug switch
    // it is shown, its control characters escaped.
    if (!qEnvironmentVariableIsEmpty("TAVRISK_HARVEST_DEBUG")) {
        view_.OnConsoleMessage = [this](const std::string& message) {
            err_ << "tavrisk-harvest: page console: " << message << std::endl;
        };
    }
    view_.OnPageDialog = [this](const std::string& url) {
        err_ << "tavrisk-harvest: a page tried to open a dialog box; it was closed unseen (" << url << ")" << std::endl;
    };
}

HeadlessHarvest::~HeadlessHarvest() = default;

bool HeadlessHarvest::Start() {
    CatchErrors(
        [this] {
            HarvestImport import(options_.keywordFile, err_);
            ImportKeywordList(import, keywords_, std::string());
            // After the import: a keyword file that cannot be read leaves no
            // output file behind.
            OpenOutput();
            if (!exitCode_ && OpenState()) {
                run_.N2Click();
            }
        },
        [this](const std::string& gbkMessage) { Fail(gbkMessage); });
    return !exitCode_;
}

void HeadlessHarvest::Stop() {
    if (exitCode_) {
        return;
    }
    if (wait_ && wait_->Waiting()) {
        // Nothing is loading: the run ends now, its place kept.
        wait_->Cancel();
        if (keeper_) {
            keeper_->Verification(0);
        }
        err_ << "tavrisk-harvest: stopped while waiting out the verification page" << std::endl;
        End(kExitVerification);
        return;
    }
    run_.N3Click();
}

void HeadlessHarvest::OpenOutput() {
    if (options_.output.empty()) {
        return;
    }
    if (!output_.Open(options_.output)) {
        ThrowCannotCreateFile(options_.output);
    }
    // The numbers must never be written into the keywords, whatever name,
    // link or hard link the file is given by.
    struct stat output = {};
    struct stat keywords = {};
    if (fstat(output_.Descriptor(), &output) == 0 && stat(options_.keywordFile.c_str(), &keywords) == 0 &&
        output.st_dev == keywords.st_dev && output.st_ino == keywords.st_ino) {
        output_.Close();
        UsageError(err_, "-o " + options_.output + " is the keyword file " + options_.keywordFile +
                             "; the numbers need a file of their own");
        End(2);
        return;
    }
    // Nor into standard output's own file: the printed lines and the file's
    // lines would be written over each other. A terminal or a device such as
    // /dev/null shows both and is let be.
    struct stat printed = {};
    if (fstat(output_.Descriptor(), &output) == 0 && !S_ISCHR(output.st_mode) && fstat(STDOUT_FILENO, &printed) == 0 &&
        output.st_dev == printed.st_dev && output.st_ino == printed.st_ino) {
        output_.Close();
        UsageError(err_, "-o " + options_.output +
                             " is standard output's file; the numbers are printed there already, give -o a file "
                             "of its own");
        End(2);
    }
}

void HeadlessHarvest::Interrupt() {
    if (exitCode_) {
        return;
    }
    timer_.SetEnabled(false);
    if (wait_) {
        wait_->Cancel();
    }
    if (keeper_) {
        // The state keeps the page in flight, to be asked for again.
        keeper_->Ended(RunActivity::Stopped);
    }
    const int index = nextKeywordIndex_ > 0 ? nextKeywordIndex_ - 1 : 0;
    err_ << "tavrisk-harvest: interrupted at ";
    TellPlace(index);
    err_ << "Resume with --start " << index << std::endl;
    End(kExitInterrupted);
}

void HeadlessHarvest::TellPlace(int index) {
    err_ << "keyword " << index + 1 << " of " << keywords_.Count();
    if (static_cast<std::size_t>(index) < keywords_.Count()) {
        err_ << " (" << UntrustedGbkForTerminal(keywords_.Item(static_cast<std::size_t>(index))) << "), page "
             << run_.PageOffset / Engine().pageStep;
    }
    err_ << "; " << TotalFound() << " numbers found.\n";
}

void HeadlessHarvest::HandleSignal(int signal) {
    if (signal == SIGINT && interruptSignals_++ == 0) {
        Stop();
        if (!exitCode_) {
            err_ << "tavrisk-harvest: the run ends once the page loading now is read; Ctrl+C again ends it at once"
                 << std::endl;
        }
        return;
    }
    Interrupt();
}

void HeadlessHarvest::Finished() {
    const int failed = view_.LoadsFailed();
    const std::vector<UnreadPage>& unread = run_.UnreadPages;
    if (view_.LoadsSucceeded() == 0 && foundCount_ == 0 && failed > 0) {
        err_ << "tavrisk-harvest: no page of the run could be loaded from " << options_.host << " (" << failed
             << " failed); is the host right and reachable?" << std::endl;
        End(1);
        return;
    }
    if (run_.ReadNoPageOfTheSearchHost()) {
        // Every page was shown elsewhere: nothing of the engine was read.
        err_ << "tavrisk-harvest: no page of the run was read from the search host " << options_.host
             << "; the engine sent the view to " << EscapeTerminalControls(run_.OffHostLocation) << std::endl;
        End(1);
        return;
    }
    err_ << GbkForTerminal(RunFinishedText()) << ' ' << TotalFound() << " numbers found";
    if (failed > 0) {
        err_ << ", " << failed << (failed == 1 ? " page" : " pages") << " could not be loaded";
    }
    if (!unread.empty()) {
        // Named, so that they can be searched again.
        err_ << ", " << unread.size() << (unread.size() == 1 ? " page" : " pages") << " never shown and unread:";
        for (std::size_t i = 0; i < unread.size(); ++i) {
            err_ << (i == 0 ? " " : "; ") << UntrustedGbkForTerminal(TrimKeywordLine(unread[i].Keyword)) << " page "
                 << unread[i].Offset / Engine().pageStep + 1;
        }
    }
    if (keeper_ || options_.keeping.stopAfterDry > 0) {
        // What a new number cost in requests: the engine's patience is the
        // harvest's limit.
        const std::int64_t requests = Requests();
        err_ << "; " << requests << " requests";
        if (TotalFound() > 0) {
            char perNumber[32];
            std::snprintf(perNumber, sizeof perNumber, "%.2f",
                          static_cast<double>(requests) / static_cast<double>(TotalFound()));
            err_ << ", " << perNumber << " per new number";
        }
    }
    err_ << std::endl;
    End(unread.empty() ? 0 : kExitPagesUnread);
}

void HeadlessHarvest::Tick() {
    // The run has ended as halted by now; the error tells why.
    CatchErrors([this] { run_.Timer1Timer(); }, [this](const std::string& gbkMessage) { Fail(gbkMessage); });
}

void HeadlessHarvest::Fail(const std::string& gbkMessage) {
    if (!outputClosed_) {
        ReportError(err_, gbkMessage);
    }
    End(1);
}

void HeadlessHarvest::End(int exitCode) {
    if (exitCode_) {
        return;
    }
    if (outputClosed_ && exitCode == 1) {
        exitCode = kExitOutputClosed;
    }
    exitCode_ = exitCode;
    if (OnEnd) {
        OnEnd(exitCode);
    }
}

void HeadlessHarvest::BeginResults() {
    inBatch_ = true;
    pageNumbers_ = 0;
}

void HeadlessHarvest::AppendResult(const std::string& number, const NumberSource& source) {
    AppendNumberLine(fileBatch_, number);
    ++pageNumbers_;
    if (options_.tsv) {
        printBatch_ += FromGbk(TsvRow(number, FoundNow(source)));
    } else {
        printBatch_ += number;
        printBatch_ += '\n';
    }
    if (!inBatch_) {
        WriteBatch();
    }
}

void HeadlessHarvest::EndResults() {
    inBatch_ = false;
    WriteBatch();
    PageWritten();
}

void HeadlessHarvest::WriteBatch() {
    const std::string file = std::move(fileBatch_);
    const std::string printed = std::move(printBatch_);
    fileBatch_.clear();
    printBatch_.clear();
    if (printed.empty()) {
        return;
    }
    // The file first, in one write and one flush: a number printed is also
    // in the file.
    if (output_.IsOpen() && !output_.Append(file)) {
        ThrowStreamWriteError();
    }
    Print(printed);
}

void HeadlessHarvest::Print(const std::string& text) {
    errno = 0;
    out_ << text << std::flush;
    if (!out_) {
        // The reader has gone (a pipe into head, say): the run ends quietly,
        // as a command-line tool ended by SIGPIPE; the numbers are in -o.
        if (errno == EPIPE) {
            outputClosed_ = true;
        }
        ThrowStreamWriteError();
    }
}

void HeadlessHarvest::SetPanelText(int panel, const std::string& text) {
    if (panel == kStatusKeyword) {
        err_ << "keyword " << text << " of " << keywords_.Count() << ", page " << run_.PageOffset / Engine().pageStep
             << ", " << TotalFound() << " numbers found" << std::endl;
    }
}

void HeadlessHarvest::RunStopping() {
    err_ << GbkForTerminal(RunStoppingText()) << std::endl;
}

void HeadlessHarvest::RunEnded(RunEnd reason) {
    switch (reason) {
        case RunEnd::Finished:
        case RunEnd::Stopped:
            if (keeper_) {
                const RunState& state = keeper_->State();
                keeper_->Ended(state.KeywordIndex >= state.KeywordCount ? RunActivity::Finished : RunActivity::Stopped);
            }
            Finished();
            return;
        case RunEnd::Verification: {
            if (options_.keeping.onVerification == OnVerification::Wait) {
                WaitOutVerification();
                return;
            }
            if (keeper_) {
                keeper_->Verification(0);
            }
            // The run has stepped back to the interrupted keyword.
            const int index = nextKeywordIndex_;
            err_ << "tavrisk-harvest: the search engine asked for verification at ";
            TellPlace(index);
            if (keeper_) {
                err_ << "Complete the verification in a browser, then start the same command again: it resumes "
                        "at this page"
                     << std::endl;
            } else {
                err_ << "Complete the verification in a browser, then resume with --start " << index << std::endl;
            }
            End(kExitVerification);
            return;
        }
        case RunEnd::Halted:
            if (keeper_) {
                keeper_->Ended(RunActivity::Stopped);
            }
            // An error in a tick is reported by Tick once it arrives there;
            // a run whose first request failed has nothing more to tell.
            End(1);
            return;
    }
}

void HeadlessHarvest::SetCommandsEnabled(bool /*search*/, bool /*stop*/, bool /*import*/) {}

void HeadlessHarvest::InformationBox(const std::string& text) {
    if (exitCode_ || (wait_ && wait_->Waiting())) {
        return;  // the verification message: already told on standard error
    }
    err_ << GbkForTerminal(text) << std::endl;
    End(1);
}

void HeadlessHarvest::PlainMessageBox(const std::string& text) {
    err_ << GbkForTerminal(text) << std::endl;
}

std::optional<std::string> HeadlessHarvest::InputBox(const std::string& /*title*/, const std::string& /*prompt*/,
                                                     const std::string& /*value*/) {
    return options_.start;
}

}  // namespace tavrisk::harvest_cli
