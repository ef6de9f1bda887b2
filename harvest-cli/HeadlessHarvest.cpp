#include "harvest-cli/HeadlessHarvest.h"

#include "files/KeywordImport.h"
#include "harvest/RunState.h"
#include "harvest/PageLines.h"
#include "harvest/QueryTemplate.h"
#include "harvest/QueryUrl.h"
#include "harvest/SearchHost.h"
#include "harvest/VerificationPage.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/FileError.h"
#include "platform/NumberConversion.h"
#include "platform/RunOptions.h"
#include "platform/TerminalText.h"
#include "platform/TextCodec.h"
#include "qt/Texts.h"
#include "qt/WebEngineStartup.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tavrisk::harvest_cli {

namespace {

constexpr int kCheckLoadMs = 60000;  // the most --check waits for the page's document

bool ParseWhole(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    int result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high) {
        return false;
    }
    value = result;
    return true;
}

// A bad command line: the reason and where to read more.
void UsageError(std::ostream& err, const std::string& why) {
    err << "tavrisk-harvest: " << why << "\nTry 'tavrisk-harvest --help'." << std::endl;
}

// An error as the program reports it (the error box's text, in the
// terminal's encoding).
void ReportError(std::ostream& err, const std::string& gbkMessage) {
    ReportErrorOnTerminal(err, "tavrisk-harvest", gbkMessage);
}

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

std::string HarvestUsage() {
    const std::string host(kDefaultSearchHost);
    return "Usage: tavrisk-harvest [--host HOST] [--start N] [--interval SECONDS] [--pages N]\n"
           "                       [--dedupe] [--tsv] [-o FILE] [--url-template TEMPLATE] KEYWORD_FILE\n"
           "       tavrisk-harvest [--host HOST] [--url-template TEMPLATE] --check KEYWORD\n"
           "\n"
           "Runs a fax number search over the keywords of KEYWORD_FILE (GBK text, one\n"
           "query per line) without a window, loading the result pages in an offscreen\n"
           "web view. Every number found is printed to standard output at once, one per\n"
           "line; progress and messages go to standard error.\n"
           "\n"
           "  --host HOST          search engine host, optionally with :PORT (default " +
           host +
           "),\n"
           "                       in any form a browser takes (127.1 is 127.0.0.1, an IDN\n"
           "                       name its xn-- form); '/', '?', '#', '@' and blanks are\n"
           "                       refused\n"
           "  --start N            index of the first keyword, counted from 0 (default 0); a\n"
           "                       negative N starts at the first keyword, as does an N at or\n"
           "                       beyond the end of the list (with a message)\n"
           "  --interval SECONDS   seconds between page requests, " +
           IntervalRangeText() + " (default " + std::to_string(kDefaultInterval) +
           "); the\n"
           "                       first page is read 8 seconds after it was requested\n"
           "  --pages N            result pages per keyword at most, " +
           PageLimitRangeText() + " (default " + std::to_string(kDefaultPageLimit) +
           ")\n"
           "  --dedupe             show a number only the first time it is found\n"
           "  --tsv                print each number with where it was found, separated by\n"
           "                       TABs (UTF-8): number, keyword, page offset, page URL,\n"
           "                       time found (local time)\n"
           "  -o FILE              also append every number to FILE (its content is kept),\n"
           "                       each page's numbers at once, one number per line ending\n"
           "                       in CR LF; FILE may be neither the keyword file nor the\n"
           "                       file standard output goes to\n"
           "  --url-template TEMPLATE\n"
           "                       the engine's query address: {host}, {word} and {pn} stand\n"
           "                       for the host, the encoded keyword and the page offset\n"
           "                       (default http://{host}/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&\n"
           "                       word={word}&pn={pn}&cl=3)\n"
           "  --check KEYWORD      load the first result page of KEYWORD only and report what\n"
           "                       it showed (address, title, lines, numbers, next-page link,\n"
           "                       verification); exit status 0 only for a result page with a\n"
           "                       next-page link, 3 for the verification page, else 1\n" +
           KeepingUsage() +
           "  --help               show this text\n"
           "\n"
           "Ctrl+C stops the run: the page loading then is still read, and the run ends.\n"
           "A second Ctrl+C, SIGTERM or SIGHUP ends the run at once and tells the --start\n"
           "value that resumes it; every number found so far is already printed and in\n"
           "FILE. When standard output is closed (its reader, such as head, has gone),\n"
           "the run ends quietly; the numbers found are in FILE.\n"
           "When the search engine answers with its verification page, the run stops\n"
           "there and tells the --start value that resumes at the interrupted keyword.\n"
           "A run none of whose pages could be loaded (host unknown or unreachable)\n"
           "fails; otherwise the last line counts the pages that could not be loaded,\n"
           "and names the pages that never showed by the time they were to be read.\n"
           "Only pages on the search host are read: a run whose every page the engine\n"
           "sent to another host fails, saying where.\n"
           "Exit status: 0 when the run finished, 1 when it failed (also when no page\n"
           "could be loaded or none was on the search host, or standard output or FILE\n"
           "could not be written), 2 for bad arguments (also when FILE is the keyword\n"
           "file or standard output's file), 3 when the engine asked for verification,\n"
           "4 when a second Ctrl+C, SIGTERM or SIGHUP ended the run, 5 when the run\n"
           "finished with pages unread (never shown; named in the last line), 141 when\n"
           "standard output was closed (as for SIGPIPE).\n";
}

HarvestArgs ParseHarvestArguments(const std::vector<std::string>& args, HarvestOptions& options, std::ostream& err) {
    const auto invalid = [&err](const std::string& why) {
        UsageError(err, why);
        return HarvestArgs::Invalid;
    };
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return HarvestArgs::Help;
        }
        if (arg == "--dedupe") {
            options.dedupe = true;
            continue;
        }
        if (arg == "--tsv") {
            options.tsv = true;
            continue;
        }
        if (const auto why = ParseKeepingOption(args, i, options.keeping)) {
            if (!why->empty()) {
                return invalid(*why);
            }
            continue;
        }
        if (arg == "--host" || arg == "--start" || arg == "--interval" || arg == "--pages" || arg == "-o" ||
            arg == "--url-template" || arg == "--check") {
            if (i + 1 == args.size()) {
                return invalid(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--host") {
                std::string why;
                if (!CanonicalSearchHost(value, options.host, why)) {
                    return invalid("not a host name: " + EscapeTerminalControls(value) + " (" + why + ")");
                }
            } else if (arg == "--start") {
                options.start = value;
                options.keeping.startGiven = true;
            } else if (arg == "--interval") {
                if (!ParseWhole(value, kMinInterval, kMaxInterval, options.interval)) {
                    return invalid("--interval takes whole seconds from " + IntervalRangeText() + ", not " + value);
                }
            } else if (arg == "--pages") {
                if (!ParseWhole(value, kMinPageLimit, kMaxPageLimit, options.pages)) {
                    return invalid("--pages takes a whole number from " + PageLimitRangeText() + ", not " + value);
                }
            } else if (arg == "--check") {
                options.checking = true;
                options.checkKeyword = ArgumentToGbk(value);
            } else if (arg == "--url-template") {
                try {
                    QueryTemplate::Parse(value);
                } catch (const SystemError& e) {
                    return invalid(GbkForTerminal(e.Message()));
                }
                options.urlTemplate = value;
            } else {
                options.output = value;
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            return invalid("unknown option " + arg);
        }
        if (haveFile) {
            return invalid("one keyword file only");
        }
        options.keywordFile = arg;
        haveFile = true;
    }
    if (options.checking && haveFile) {
        return invalid("--check takes a keyword, not a keyword file");
    }
    if (const std::string why = CheckKeepingOptions(options.keeping, options.output, haveFile); !why.empty()) {
        return invalid(why);
    }
    if (!haveFile && !options.checking && options.keeping.statusPath.empty()) {
        return invalid("no keyword file given");
    }
    return HarvestArgs::Run;
}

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
    if (!options_.urlTemplate.empty()) {
        run_.UseQueryTemplate(QueryTemplate::Parse(options_.urlTemplate));  // checked with the arguments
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
    struct stat output {};
    struct stat keywords {};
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
    struct stat printed {};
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
             << run_.PageOffset / kPageStep;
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
    err_ << Utf8ForTerminal("搜索已经结束！") << ' ' << TotalFound() << " numbers found";
    if (failed > 0) {
        err_ << ", " << failed << (failed == 1 ? " page" : " pages") << " could not be loaded";
    }
    if (!unread.empty()) {
        // Named, so that they can be searched again.
        err_ << ", " << unread.size() << (unread.size() == 1 ? " page" : " pages") << " never shown and unread:";
        for (std::size_t i = 0; i < unread.size(); ++i) {
            err_ << (i == 0 ? " " : "; ") << UntrustedGbkForTerminal(TrimKeywordLine(unread[i].Keyword)) << " page "
                 << unread[i].Offset / kPageStep + 1;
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
    fileBatch_ += number;
    fileBatch_ += "\r\n";
    ++pageNumbers_;
    if (options_.tsv) {
        NumberSource found = source;
        found.foundAt = std::time(nullptr);
        printBatch_ += FromGbk(TsvRow(number, found));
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
        err_ << "keyword " << text << " of " << keywords_.Count() << ", page " << run_.PageOffset / kPageStep << ", "
             << foundCount_ << " numbers found" << std::endl;
    } else if (panel == kStatusProgress) {
        static const std::string kStopping = ToGbk("终止搜索...");
        if (text == kStopping) {
            err_ << GbkForTerminal(text) << std::endl;
        }
    }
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

namespace {

int stopPipe[2] = {-1, -1};

void QuietMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "tavrisk-harvest: " << message.toStdString() << std::endl;
    }
}

// Hands the signal's number to the event loop, which does the work.
extern "C" void OnInterrupt(int signal) {
    const char byte = static_cast<char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int HeadlessHarvestMain(int argc, char** argv) {
    // A write to a pipe whose reader has gone fails with EPIPE instead of
    // killing the program, which then ends the run in order.
    signal(SIGPIPE, SIG_IGN);
    const std::optional<std::vector<std::string>> expanded =
        ExpandHarvestConfig(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!expanded) {
        return 2;
    }
    const std::vector<std::string>& args = *expanded;
    HarvestOptions options;
    switch (ParseHarvestArguments(args, options, std::cerr)) {
        case HarvestArgs::Help:
            errno = 0;
            std::cout << HarvestUsage() << std::flush;
            if (!std::cout && errno == EPIPE) {
                return kExitOutputClosed;
            }
            if (!std::cout) {
                ReportError(std::cerr, "Stream write error");
                return 1;
            }
            return 0;
        case HarvestArgs::Invalid:
            return 2;
        case HarvestArgs::Run:
            break;
    }
    if (!options.keeping.statusPath.empty()) {
        // Reads the state only: no web engine, no lock taken.
        return ShowRunStatus(options.keeping, std::cout, std::cerr);
    }
    // No window: the offscreen platform, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        // The browser's own log lines (fatal ones aside) stay off standard
        // error, which carries the run's progress.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --log-level=3");
    }
    // So do Qt's notices (graphics back end, web engine start-up), unless
    // TAVRISK_HARVEST_DEBUG is set.
    if (qEnvironmentVariableIsEmpty("TAVRISK_HARVEST_DEBUG")) {
        qInstallMessageHandler(QuietMessageHandler);
    }
    qt::PrepareWebEngine();
    // Standard error carries the run's progress: keep the web engine's
    // start-up report off it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    if (options.checking) {
        return CheckEngine(options, std::cerr);
    }

    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "tavrisk-harvest: cannot set up Ctrl+C\n";
        return 1;
    }
    QSocketNotifier interrupt(stopPipe[0], QSocketNotifier::Read);
    HeadlessHarvest harvest(options, std::cout, std::cerr);
    QObject::connect(&interrupt, &QSocketNotifier::activated, &harvest, [&harvest] {
        char byte = 0;
        while (read(stopPipe[0], &byte, 1) > 0) {
            harvest.HandleSignal(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal ends the run as SIGTERM does, telling how to resume.
    sigaction(SIGHUP, &action, nullptr);

    harvest.OnEnd = [](int code) { QCoreApplication::exit(code); };
    if (!harvest.Start()) {
        return harvest.ExitCode().value_or(1);
    }
    return QApplication::exec();
}

std::string ArgumentToGbk(const std::string& argument) {
    const QByteArray bytes = QByteArray::fromStdString(argument);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return argument;
    }
    return qt::Gbk(text);
}

namespace {

// The numbers a page's lines give, in page order.
class CollectedNumbers : public NumberSink {
public:
    void AppendNumber(const std::string& number) override { numbers.push_back(number); }
    std::vector<std::string> numbers;
};

}  // namespace

int ReportEngineCheck(const std::string& url, bool loaded, const PageSnapshot& page, const std::string& keyword,
                      std::ostream& err) {
    // The rules of a run: a page the engine sent the view to away from the
    // search host (the host of the address requested) is not read.
    const std::string searchHost = HostOfAddress(url);
    const bool onSearchHost = page.Location.empty() || IsOnSearchHost(page.Location, searchHost);
    const std::vector<std::string> lines = onSearchHost ? PageTextLines(page.Text) : std::vector<std::string>();
    SeenNumbers seen;
    CollectedNumbers found;
    ExtractFaxNumbers(lines, seen, false, found);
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
    for (std::size_t n = 0; n < found.numbers.size() && n < 5; ++n) {
        err << (n == 0 ? " (" : ", ") << found.numbers[n];
    }
    err << (found.numbers.empty() ? "" : found.numbers.size() > 5 ? ", ...)" : ")") << '\n';
    err << "  next page:     ";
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
            const QueryTemplate address =
                options.urlTemplate.empty() ? QueryTemplate() : QueryTemplate::Parse(options.urlTemplate);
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
            if (!settled()) {
                loop.exec();
            }
            const bool loaded = view.Snapshot().Current && view.Outcome() != Outcome::Failed;
            status = ReportEngineCheck(url, loaded, view.Snapshot(), options.checkKeyword, err);
        },
        [&err](const std::string& gbkMessage) { ReportError(err, gbkMessage); });
    return status;
}

}  // namespace tavrisk::harvest_cli
