/*
 * Runs the keyword search from the command line, with no window. HeadlessHarvestMain parses the
 * arguments, forces the offscreen platform, quiets Qt and web engine logging, and routes SIGINT
 * and SIGTERM through a self-pipe to HeadlessHarvest::Stop. HeadlessHarvest stands in for the
 * window of a SearchRun: it supplies the keyword file and the start index, prints found numbers
 * from AppendResult, and prints progress from SetPanelText. It turns the run's finished,
 * verification and failure messages into an exit code; End keeps only the first code and calls
 * OnEnd, which quits the event loop.
 */
#include "app/HeadlessHarvest.h"

#include "files/KeywordImport.h"
#include "harvest/VerificationPage.h"
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tavrisk::app {

namespace {

// Accepts plain decimal digits only, with no sign or spaces; the nine-digit cap keeps the sum
// within int before the range test. With a range of 1 to 1000, "05" gives 5, while "-3", "1e3" and
// "0" fail; value is left untouched on failure.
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

// The Import command's steps for the file named on the command line.
class HarvestImport : public KeywordImportWindow {
public:
    // err_ is held by reference, so the stream must outlive this object.
    HarvestImport(std::string path, std::ostream& err) : path_(std::move(path)), err_(err) {}
    // Ignores the folder and always answers with the command-line path, so the import never sees a
    // cancel.
    std::optional<std::string> ChooseKeywordFile(const std::string& /*folder*/) override { return path_; }
    void ShowKeywordFilePath(const std::string& /*path*/) override {}
    // Printed on standard error, so standard output carries numbers only.
    void SetLineCountText(const std::string& text) override { err_ << text << " keywords in " << path_ << std::endl; }
    void ClearResultList() override {}

private:
    std::string path_;
    std::ostream& err_;
};

}  // namespace

// The ranges stated here repeat the bounds given to ParseWhole in ParseHarvestArguments; change
// both together.
std::string HarvestUsage() {
    return "Usage: tavrisk-harvest [--host HOST] [--start N] [--interval SECONDS] [--pages N]\n"
           "                       [--dedupe] [--tsv] [-o FILE] KEYWORD_FILE\n"
           "\n"
           "Runs a fax number search over the keywords of KEYWORD_FILE (GBK text, one\n"
           "query per line) without a window, loading the result pages in an offscreen\n"
           "web view. Every number found is printed to standard output at once, one per\n"
           "line; progress and messages go to standard error.\n"
           "\n"
           "  --host HOST          search engine host, optionally with :PORT (default www.baidu.com)\n"
           "  --start N            index of the first keyword, counted from 0 (default 0); a\n"
           "                       negative N starts at the first keyword, as does an N at or\n"
           "                       beyond the end of the list (with a message)\n"
           "  --interval SECONDS   seconds between page requests, 1 to 1000 (default 5); the\n"
           "                       first page is read 8 seconds after it was requested\n"
           "  --pages N            result pages per keyword at most, 1 to 76 (default 76)\n"
           "  --dedupe             show a number only the first time it is found\n"
           "  --tsv                print each number with where it was found, separated by\n"
           "                       TABs (UTF-8): number, keyword, page offset, page URL,\n"
           "                       time found (local time)\n"
           "  -o FILE              also append every number to FILE (its content is kept),\n"
           "                       written at once, one number per line ending in CR LF\n"
           "  --help               show this text\n"
           "\n"
           "Ctrl+C stops the run: the page loading then is still read, and the run ends.\n"
           "When the search engine answers with its verification page, the run stops\n"
           "there and tells the --start value that resumes at the interrupted keyword.\n"
           "Exit status: 0 when the run finished, 1 when it failed, 2 for bad arguments,\n"
           "3 when the engine asked for verification.\n";
}

// Reads the arguments left to right into options, and a later option overrides an earlier one.
// --help or -h returns Help as soon as it is reached, even after arguments that would fail later.
// Each error prints a message and returns Invalid. Options not given keep their defaults.
HarvestArgs ParseHarvestArguments(const std::vector<std::string>& args, HarvestOptions& options, std::ostream& err) {
    // Prints the reason and the help hint, then yields Invalid, so each error path returns in one
    // line.
    const auto invalid = [&err](const std::string& why) {
        err << "tavrisk-harvest: " << why << "\nTry 'tavrisk-harvest --help'.\n";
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
        if (arg == "--host" || arg == "--start" || arg == "--interval" || arg == "--pages" || arg == "-o") {
            // A value-taking option given as the last argument has no value to read.
            if (i + 1 == args.size()) {
                return invalid(arg + " needs a value");
            }
            // Consumes the value so the loop skips it; a value that begins with '-' is still taken
            // as the value.
            const std::string& value = args[++i];
            if (arg == "--host") {
                // Rejects characters that would carry the URL beyond its host part; a ":PORT"
                // suffix is still allowed.
                if (value.empty() || value.find_first_of("/?#@ ") != std::string::npos) {
                    return invalid("not a host name: " + value);
                }
                options.host = value;
            } else if (arg == "--start") {
                // Kept as text and handed back by InputBox when the run asks where to start.
                options.start = value;
            } else if (arg == "--interval") {
                if (!ParseWhole(value, 1, 1000, options.interval)) {
                    return invalid("--interval takes whole seconds from 1 to 1000, not " + value);
                }
            } else if (arg == "--pages") {
                if (!ParseWhole(value, 1, 76, options.pages)) {
                    return invalid("--pages takes a whole number from 1 to 76, not " + value);
                }
            } else {
                options.output = value;
            }
            continue;
        }
        // A lone "-" counts as a file name, not as an option.
        if (arg.size() > 1 && arg[0] == '-') {
            return invalid("unknown option " + arg);
        }
        if (haveFile) {
            return invalid("one keyword file only");
        }
        options.keywordFile = arg;
        haveFile = true;
    }
    if (!haveFile) {
        return invalid("no keyword file given");
    }
    return HarvestArgs::Run;
}

// The run gets references to the view, the timer and the keyword, page, index, count and seen
// fields, and works on them in place; the timer's first interval is SearchRun::kFirstTickMs.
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
    // Each tick advances the run; Tick turns a thrown error into a failure with status 1.
    timer_.SetOnTimer([this] { Tick(); });
    // The page's console is no part of the progress; with the debug switch
    // it is shown, its control characters escaped.
    if (!qEnvironmentVariableIsEmpty("TAVRISK_HARVEST_DEBUG")) {
        view_.OnConsoleMessage = [this](const std::string& message) {
            err_ << "tavrisk-harvest: page console: " << message << std::endl;
        };
    }
    // Reports on standard error a dialog box that a page tried to open.
    view_.OnPageDialog = [this](const std::string& url) {
        err_ << "tavrisk-harvest: a page tried to open a dialog box; it was closed unseen (" << url << ")" << std::endl;
    };
}

// Closes the -o file only if Start opened it.
HeadlessHarvest::~HeadlessHarvest() {
    if (outputFd_ >= 0) {
        close(outputFd_);
    }
}

// Opens the output file, imports the keywords and starts the search, as the Search command does.
// It returns false when a step threw, or when the run already ended while starting, for example
// through InformationBox; ExitCode then holds the status.
bool HeadlessHarvest::Start() {
    try {
        if (!options_.output.empty()) {
            // O_APPEND keeps the existing content, and O_CREAT makes a missing file with mode 0644
            // (less the umask); O_CLOEXEC keeps the descriptor out of child processes.
            outputFd_ = open(options_.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (outputFd_ < 0) {
                ThrowCannotCreateFile(options_.output);
            }
        }
        HarvestImport import(options_.keywordFile, err_);
        // The folder is passed empty; HarvestImport ignores it.
        ImportKeywordList(import, keywords_, std::string());
        run_.N2Click();
    } catch (const SystemError& e) {
        Fail(e.Message());
        return false;
    }
    // A set exitCode_ means End already ran during N2Click.
    if (exitCode_) {
        return false;
    }
    return true;
}

void HeadlessHarvest::Stop() {
    // Once the run has ended, there is nothing left to stop.
    if (!exitCode_) {
        run_.N3Click();
    }
}

void HeadlessHarvest::Tick() {
    try {
        run_.Timer1Timer();
    } catch (const SystemError& e) {
        Fail(e.Message());
    }
}

// Every failure ends with status 1; ErrorBoxText formats the GBK message, which is then converted
// from GBK for the terminal.
void HeadlessHarvest::Fail(const std::string& gbkMessage) {
    err_ << "tavrisk-harvest: " << FromGbk(ErrorBoxText(gbkMessage)) << std::endl;
    End(1);
}

// Only the first end counts: a later call, such as a failure after the finished message, neither
// changes the code nor calls OnEnd again.
void HeadlessHarvest::End(int exitCode) {
    if (exitCode_) {
        return;
    }
    exitCode_ = exitCode;
    if (OnEnd) {
        OnEnd(exitCode);
    }
}

// With --tsv the time found is stamped here, when the number is printed. Flushing after each
// number lets a reader at the other end of a pipe see it at once. Whatever --tsv says, the -o file
// gets the bare number ending in CR LF, and a short write throws.
void HeadlessHarvest::AppendResult(const std::string& number, const NumberSource& source) {
    if (options_.tsv) {
        NumberSource found = source;
        found.foundAt = std::time(nullptr);
        out_ << FromGbk(TsvRow(number, found)) << std::flush;
    } else {
        out_ << number << '\n' << std::flush;
    }
    if (outputFd_ >= 0) {
        const std::string line = number + "\r\n";
        // One write per line; with O_APPEND each line lands at the file's current end.
        if (write(outputFd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ThrowStreamWriteError();
        }
    }
}

// Reads the panels as the window's status bar would show them: panel 3 holds the keyword position
// and panel 6 the run's state messages, compared as GBK bytes. Other panels are ignored.
void HeadlessHarvest::SetPanelText(int panel, const std::string& text) {
    if (panel == 3) {
        // The page number is the page offset divided by SearchRun::kPageStep.
        err_ << "keyword " << text << " of " << keywords_.Count() << ", page " << run_.PageOffset / SearchRun::kPageStep
             << ", " << foundCount_ << " numbers found" << std::endl;
    } else if (panel == 6) {
        // Converted once, on first use, so the incoming GBK text can be compared byte for byte.
        static const std::string kFinished = ToGbk("搜索已经结束！");
        static const std::string kStopping = ToGbk("终止搜索...");
        if (text == kFinished) {
            err_ << FromGbk(text) << ' ' << foundCount_ << " numbers found" << std::endl;
            End(0);
        } else if (text == VerificationPanelText()) {
            // The run has stepped back to the interrupted keyword.
            const int index = nextKeywordIndex_;
            err_ << "tavrisk-harvest: the search engine asked for verification at keyword " << index + 1 << " of "
                 << keywords_.Count() << " (" << FromGbk(keywords_.Item(static_cast<std::size_t>(index))) << "), page "
                 << run_.PageOffset / SearchRun::kPageStep << "; " << foundCount_
                 << " numbers found.\nComplete the verification in a browser, then resume with --start " << index
                 << std::endl;
            // A status of its own lets a script tell a verification stop from a failure.
            End(kExitVerification);
        } else if (text == kStopping) {
            err_ << FromGbk(text) << std::endl;
        }
    }
}

// There are no buttons to enable.
void HeadlessHarvest::SetCommandsEnabled(bool /*search*/, bool /*stop*/, bool /*import*/) {}

// An information box from the run means it cannot go on, so the run fails with status 1 unless it
// has already ended.
void HeadlessHarvest::InformationBox(const std::string& text) {
    if (exitCode_) {
        return;  // the verification message: already told on standard error
    }
    err_ << FromGbk(text) << std::endl;
    End(1);
}

// Printed, and the run goes on.
void HeadlessHarvest::PlainMessageBox(const std::string& text) {
    err_ << FromGbk(text) << std::endl;
}

// Answers the run's prompt for the first keyword with the --start text as given.
std::optional<std::string> HeadlessHarvest::InputBox(const std::string& /*title*/, const std::string& /*prompt*/,
                                                     const std::string& /*value*/) {
    return options_.start;
}

namespace {

// Self-pipe: the signal handler writes to end 1 and the event loop reads end 0; both stay -1 until
// HeadlessHarvestMain creates the pipe.
int stopPipe[2] = {-1, -1};

// Drops every Qt message except fatal ones.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "tavrisk-harvest: " << message.toStdString() << std::endl;
    }
}

// Makes only a write call, which is async-signal-safe, and restores errno for the interrupted
// code. With O_NONBLOCK a full pipe makes the write fail rather than block, and the byte is
// dropped.
extern "C" void OnInterrupt(int /*signal*/) {
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int HeadlessHarvestMain(int argc, char** argv) {
    // Drops argv[0]; the rest are the harvest's own arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    HarvestOptions options;
    switch (ParseHarvestArguments(args, options, std::cerr)) {
        case HarvestArgs::Help:
            std::cout << HarvestUsage();
            return 0;
        case HarvestArgs::Invalid:
            return 2;
        case HarvestArgs::Run:
            break;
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
    // Qt WebEngine refuses its sandbox as root; a normal user keeps it on.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Standard error carries the run's progress: keep the web engine's
    // start-up report off it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // Must be set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt sees only the program name, so harvest options never reach Qt's own argument parsing.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);

    // Non-blocking, so neither the signal handler nor the drain loop below can hang.
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "tavrisk-harvest: cannot set up Ctrl+C\n";
        return 1;
    }
    QSocketNotifier interrupt(stopPipe[0], QSocketNotifier::Read);
    HeadlessHarvest harvest(options, std::cout, std::cerr);
    QObject::connect(&interrupt, &QSocketNotifier::activated, &harvest, [&harvest] {
        char byte = 0;
        // Drains every pending byte, so several signals arriving together lead to a single Stop
        // call.
        while (read(stopPipe[0], &byte, 1) > 0) {
        }
        harvest.Stop();
    });
    // The handlers are installed only after the pipe exists, so the handler never writes to -1.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Set before Start, so an end during start also reaches it; QCoreApplication::exit does
    // nothing while no event loop runs, so Start's result is checked below.
    harvest.OnEnd = [](int code) { QCoreApplication::exit(code); };
    if (!harvest.Start()) {
        // Falls back to 1 when Start failed without recording an exit code.
        return harvest.ExitCode().value_or(1);
    }
    // Returns the code that OnEnd passed to QCoreApplication::exit.
    return QApplication::exec();
}

}  // namespace tavrisk::app
