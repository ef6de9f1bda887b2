#pragma once

#include "harvest/SearchRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace tavrisk::qt {

// The web view of a search run (WebBrowser1): a QWebEngineView behind the
// run's page port.
//
// The engine starts only when the first page is requested: Navigate creates
// the view then, filling the host widget (or as a window of its own when
// there is no host).
//
// Qt hands out a page's text only asynchronously, while the run reads it
// synchronously at a tick. So the view keeps a snapshot of the shown
// document's body text (document.body.innerText), asked for again whenever
// the load progresses or finishes and every kRefreshMs while the page loads;
// Snapshot returns it at once. It can lag the document by at most
// kRefreshMs plus one round trip to the page's renderer (a few milliseconds).
// With its scripts off a page no longer changes once its load has ended, so
// the snapshot taken after that is the last until the next Navigate (a page
// left to the user with its scripts on is followed every kRefreshMs). Line feeds become CR LF
// and the text is converted to GBK. Only a document that has been parsed
// (its images and other resources need not have come) gives a snapshot.
//
// One request, one document: once the document of the address asked for (or
// of the server's redirect of it) has come, the view follows no navigation
// of the page itself until the next Navigate. The engine's result pages carry
// a <noscript> meta refresh to a no-script address, which a view without
// scripts would otherwise load right after every page; a refresh to the page
// itself would reload it for ever. Such a refused navigation is no load: it
// counts neither as loaded nor as failed.
//
// The shown page is not trusted:
// - Its own scripts are off while the run reads pages (result pages carry
//   their text, links and titles in the HTML); AllowPageScripts switches them
//   on for a page the user must complete, until the next Navigate, and only
//   while the view stays on the addresses it is given (the engine's hosts).
// - The snapshot script runs in a world of its own, where the page's scripts
//   cannot change what it reads.
// - Every document is stamped with the number of the Navigate it came from;
//   a snapshot of an older document never becomes current, and Snapshot
//   tells when nothing of the page requested last has come yet.
// - Dialog boxes (alert, confirm, prompt, leaving the page) are answered at
//   once without showing anything, console messages go nowhere but to
//   OnConsoleMessage (escaped), and requests for a user name and password
//   are refused.
// - A renderer that crashed, or left a snapshot request unanswered for
//   UnansweredLimitMs, is given up: the next Navigate starts a new view.
//   When the page asked for has not come while the renderer has answered
//   nothing for a third of that limit (stopped, or busy with the page
//   before), the view is given up at once and the page asked for once more
//   in a new one.
// - A page that could not be loaded at all gives an empty snapshot of its
//   address: it was shown, as a failure.
class WebViewPage : public QObject, public PageSource {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 100;
    static constexpr int kDefaultUnansweredLimitMs = 10000;

    explicit WebViewPage(QWidget* host, QObject* parent = nullptr);
    ~WebViewPage() override;

    // Makes the window of a host ready for the view before it is first
    // shown. The view draws through OpenGL, and Qt destroys a shown window
    // and makes it anew when the first child that draws so comes into it; a
    // Wayland compositor takes that for a new window and puts it in a new
    // place. A hidden, empty OpenGL child makes the window one that draws
    // through OpenGL from the start, so the view comes into it as it stands.
    // Nothing is done where OpenGL does not work.
    static void PrepareHost(QWidget* host);

    // Starts loading url (ASCII) and returns at once. Raises an error for a
    // URL that cannot be loaded at all.
    void Navigate(const std::string& url) override;
    // The address of the document shown, after any redirection.
    std::string Location();
    // The latest snapshot: text (GBK, CR LF), title and next-page link of one
    // document, with the address that document was taken from; its text is
    // empty while nothing of the page requested last has come.
    PageSnapshot Snapshot() override;
    // Lets the shown page's scripts run and loads it again, for the user to
    // complete it; the next Navigate switches them off.
    void AllowPageScripts(const std::function<bool(const std::string& location)>& onEngine) override;

    // Called once, the first time a page tries to open a dialog box, with the
    // address of that page.
    std::function<void(const std::string& url)> OnPageDialog;
    // Receives the page's console messages (UTF-8, control characters
    // escaped) when set; they are dropped otherwise.
    std::function<void(const std::string& message)> OnConsoleMessage;

    // The profile of the view made from now on (the engine's default
    // profile when none is set); it must outlive the view.
    void SetProfile(QWebEngineProfile* profile) { profile_ = profile; }

    // The view, once the first page has been requested.
    [[nodiscard]] QWebEngineView* View() const;
    // Grows with every snapshot taken (for tests waiting for a fresh one).
    [[nodiscard]] std::uint64_t Snapshots() const { return applied_; }
    // Page loads the view finished since it was made: those that showed a
    // document and those that failed (no such host, refused, no answer, ...).
    [[nodiscard]] int LoadsSucceeded() const { return loadsSucceeded_; }
    [[nodiscard]] int LoadsFailed() const { return loadsFailed_; }
    // The notice shown over the view while the page requested last could not
    // be loaded at all (no such host, refused, no answer); empty otherwise.
    // The browser's own error page needs scripts, which are off while the run
    // reads pages, so the view says it itself.
    [[nodiscard]] QString FailureNotice() const;
    // Whether the view's renderer is given up (crashed or not answering).
    [[nodiscard]] bool Unresponsive() const { return unresponsive_; }
    void SetUnansweredLimitMs(int ms) { unansweredLimitMs_ = ms; }
    // Navigations of the pages themselves that the view did not follow.
    [[nodiscard]] int NavigationsRefused() const { return refused_; }
    // Views given up because their renderer left a page asked for unshown
    // (stopped, or busy with the page before), the page asked for again in a
    // new one.
    [[nodiscard]] int ViewsReplaced() const { return replaced_; }

    // How the load of the address asked for last ended, as far as it has.
    enum class LoadOutcome {
        Pending,    // still loading (its document may be shown already)
        Succeeded,  // loaded, resources and all
        Failed,     // could not be loaded (no such host, refused, no answer, ...)
        Stopped,    // cut off before it ended
    };
    [[nodiscard]] LoadOutcome Outcome() const { return outcome_; }

signals:
    // The first snapshot of the page asked for last has been taken, or its
    // load has ended; and, while the page is left to the user with its
    // scripts on, a snapshot shows another page or the page changed (its
    // address, title, text, next link or frames).
    void PageChanged();

private:
    // How far the navigation asked for last has come, for telling its own
    // redirects from the page's navigations.
    enum class Stage {
        Unguarded,  // the page is left to the user with its scripts on
        Requested,  // load() called, the view has not yet started it
        Loading,    // started; a redirect now is the server's
        Arrived,    // its document has come: the page's navigations are refused
    };
    bool AcceptNavigation(const QUrl& url, bool ours, bool redirect, bool isMainFrame);
    // Starts loading the address in the view (made anew when there is none).
    void Load(const QUrl& target);
    // Gives up a view whose renderer has left the page asked for last
    // unshown and answers nothing, and asks for the page once more in a new
    // one (once per Navigate). True when it did.
    bool ReplaceSilentView();
    void NoteLoading(const QWebEngineLoadingInfo& info);
    void EnsureView();
    void DropView();
    void StampNextDocuments();
    void RequestSnapshot();
    void NoteDialog(const std::string& url);
    void ShowLoadFailure(const QString& url, const QString& reason);
    void HideLoadFailure();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> host_;
    QPointer<QWebEngineView> view_;
    QWebEngineProfile* profile_ = nullptr;  // not owned
    QPointer<QLabel> failureNotice_;        // a child of view_, over the page
    QUrl requested_;                        // the address asked for last
    QUrl document_;                         // that address after the server's redirects
    Stage stage_ = Stage::Unguarded;
    LoadOutcome outcome_ = LoadOutcome::Pending;
    int refused_ = 0;
    // Where a page left to the user may run its scripts.
    std::function<bool(const std::string& location)> scriptsOn_;
    int replaced_ = 0;
    bool retried_ = false;  // the page asked for last has been asked for once more
    bool ownsView_ = false;
    QTimer refresh_;
    PageSnapshot snapshot_;
    // Navigations requested; the documents of the last one carry this stamp.
    std::uint64_t navigation_ = 0;
    // The stamp of the document snapshot_ was taken from (0: none).
    std::uint64_t snapshotNavigation_ = 0;
    // Snapshot requests sent and answered (tickets, in order), and since when
    // the oldest one still unanswered has been waited for.
    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    QElapsedTimer waitingSince_;
    std::uint64_t applied_ = 0;
    // The first snapshot ticket asked for after the load of the page asked
    // for last ended.
    std::uint64_t settledFrom_ = 0;
    int loadsSucceeded_ = 0;
    int loadsFailed_ = 0;
    bool unresponsive_ = false;
    bool dialogNoted_ = false;
    int unansweredLimitMs_ = kDefaultUnansweredLimitMs;
};

// Text of a page made safe for a terminal, as UTF-8: control characters
// (C0, DEL, C1, line and paragraph separators, bidirectional overrides)
// become \uXXXX, and a backslash is doubled so that no escape can be forged.
std::string EscapeControlCharacters(const QString& text);

}  // namespace tavrisk::qt
