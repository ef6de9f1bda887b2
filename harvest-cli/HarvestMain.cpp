#include "harvest-cli/HarvestMain.h"

#include "harvest-cli/EngineCheck.h"
#include "harvest-cli/HarvestOptions.h"
#include "harvest-cli/HarvestSignals.h"
#include "harvest-cli/HeadlessHarvest.h"
#include "harvest-cli/RunKeeping.h"
#include "qt/Texts.h"
#include "qt/WebEngineStartup.h"
#include "qt/WebProfile.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cerrno>
#include <iostream>

namespace tavrisk::harvest_cli {

namespace {

void QuietMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "tavrisk-harvest: " << message.toStdString() << std::endl;
    }
}

// --help: the usage on standard output.
int PrintHelp() {
    errno = 0;
    std::cout << HarvestUsage() << std::flush;
    if (!std::cout && errno == EPIPE) {
        return StatusCode(ExitStatus::OutputClosed);
    }
    if (!std::cout) {
        ReportError(std::cerr, "Stream write error");
        return StatusCode(ExitStatus::Failed);
    }
    return StatusCode(ExitStatus::Finished);
}

// No window: the offscreen platform, whatever the environment says, and
// standard error kept for the run's own lines.
void PrepareOffscreenWebEngine() {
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
}

// The run, until it ends; signals reach it through the event loop.
int RunHarvest(const HarvestOptions& options) {
    // Cookies kept from run to run (and shared with the window), unless asked
    // not to or another process holds them.
    const qt::WebProfile profile(options.privateProfile
                                     ? std::string()
                                     : qt::WebProfileFolder(qt::QsToPath(QCoreApplication::applicationFilePath())));
    if (profile.Why() == qt::WebProfile::Private::InUse || profile.Why() == qt::WebProfile::Private::Unusable) {
        std::cerr << "tavrisk-harvest: the web profile " << profile.Folder()
                  << (profile.Why() == qt::WebProfile::Private::InUse ? " is in use by another process"
                                                                      : " cannot be used")
                  << "; this run keeps no cookies" << std::endl;
    }
    HeadlessHarvest harvest(options, std::cout, std::cerr);
    harvest.View().SetProfile(profile.Profile());
    SignalForwarder forwarder;
    if (!forwarder.Install([&harvest](int signal) { harvest.HandleSignal(signal); })) {
        std::cerr << "tavrisk-harvest: cannot set up Ctrl+C\n";
        return StatusCode(ExitStatus::Failed);
    }
    harvest.OnEnd = [](int code) { QCoreApplication::exit(code); };
    if (!harvest.Start()) {
        return harvest.ExitCode().value_or(StatusCode(ExitStatus::Failed));
    }
    return QApplication::exec();
}

}  // namespace

int HeadlessHarvestMain(int argc, char** argv) {
    IgnoreBrokenPipe();
    HarvestOptions options;
    const std::optional<std::vector<std::string>> args =
        ExpandHarvestConfig(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!args) {
        return StatusCode(ExitStatus::BadArguments);
    }
    switch (ParseHarvestArguments(*args, options, std::cerr)) {
        case HarvestArgs::Help:
            return PrintHelp();
        case HarvestArgs::Invalid:
            return StatusCode(ExitStatus::BadArguments);
        case HarvestArgs::Run:
            break;
    }
    if (!options.keeping.statusPath.empty()) {
        // Reads the state only: no web engine, no lock taken.
        return ShowRunStatus(options.keeping, std::cout, std::cerr);
    }
    PrepareOffscreenWebEngine();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    return options.checking ? CheckEngine(options, std::cerr) : RunHarvest(options);
}

}  // namespace tavrisk::harvest_cli
