#pragma once

#include "qt/QtScheduler.h"
#include "qt/WebProfile.h"
#include "qt/WebViewPage.h"
#include "files/ResultsJournal.h"
#include "harvest/ConnectivityCheck.h"
#include "harvest/SearchRun.h"
#include "harvest/SeenNumbers.h"
#include "harvest/VerificationResume.h"
#include "platform/StepTimer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::app {

class TForm1;

// The search run of the main window: the step timer Timer1 on the event loop,
// the web view WebBrowser1 (created in Panel11 when the first page is
// requested) and the controller, which reaches the window's controls and the
// shared boxes through this object. A child object of the window, made on
// first use and kept for the window's life.
class SearchSession : public QObject, public RunWindow {
public:
    explicit SearchSession(TForm1& form);
    ~SearchSession() override;

    // RunWindow.
    void SetPanelText(int panel, const std::string& text) override;
    void SetCommandsEnabled(bool search, bool stop, bool import) override;
    int IntervalSeconds() override;
    int PageLimit() override;
    bool AutoSaveChecked() override;
    bool DeduplicateChecked() override;
    void RunStarting() override;
    void RunStopping() override;
    void RunEnded(RunEnd reason) override;
    void ClearResults() override;
    void AppendResult(const std::string& number, const NumberSource& source) override;
    void BeginResults() override;
    void EndResults() override;
    void RepaintNow() override;
    void InformationBox(const std::string& text) override;
    void PlainMessageBox(const std::string& text) override;
    std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                        const std::string& value) override;

    TForm1& Form;
    // The web view's profile, opened when the first run starts (so the
    // window's places and settings are known); it outlives the view, which
    // goes with the window's panels before this object.
    std::unique_ptr<qt::WebProfile> Profile;
    qt::QtScheduler Scheduler;
    StepTimer Timer1;
    qt::WebViewPage WebBrowser1;
    int FoundCount = 0;
    // Numbers recorded while 去重 is checked; kept for the program's life.
    SeenNumbers Seen;
    // Where the connectivity check looks up this computer's address; tests
    // put their own in place.
    HostResolver* Resolver = &SystemHostResolver();
    // Every number of the current run, also kept in a file in results/
    // beside the program, a page's numbers in one write. A failure to write it is noted once per run, in
    // status panel 6 and never in a box, so nothing waits for the user.
    ResultsJournal Journal;
    SearchRun Run;

    // What panel 6 adds to the run's messages while the run's journal cannot
    // be written; the panel's tip then tells why.
    static QString JournalFailureMark();

    // After a verification stop the session waits for the view to show one
    // of the engine's result pages again (the user completed the
    // verification), and the run then goes on by itself at the place it
    // stopped. Any start, the Stop command, an import and closing the window
    // end the wait.
    [[nodiscard]] bool AwaitingVerification() const { return awaitingVerification_.has_value(); }
    void StopAwaitingVerification() { awaitingVerification_.reset(); }

private:
    void ShowRunMessage();
    // Appends the numbers gathered for the journal, in one write.
    void WriteJournal();
    void OpenProfile();
    // The view shows another page: after a verification stop, the run goes
    // on when that page says the verification was completed.
    void GoOnIfVerified();

    std::optional<VerificationStop> awaitingVerification_;
    bool journalFailed_ = false;
    // A page's numbers between BeginResults and EndResults, for the journal.
    bool inBatch_ = false;
    std::vector<std::string> journalBatch_;
    // The run's last message for panel 6, shown with the failure mark.
    QString runMessage_;
};

}  // namespace tavrisk::app
