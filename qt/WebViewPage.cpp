#include "qt/WebViewPage.h"

#include "qt/PageSnapshotScript.h"
#include "qt/Texts.h"
#include "platform/Error.h"

#include <QAuthenticator>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <utility>

namespace tavrisk::qt {

namespace {

// Snapshot requests left unanswered at most; the refresh waits for answers
// rather than piling more requests onto a busy renderer.
constexpr std::uint64_t kMaxUnanswered = 1;

const QString& StampScriptName() {
    static const QString name = QStringLiteral("tavrisk-navigation-stamp");
    return name;
}

// A page that never shows a box of its own, keeps its console to itself and
// asks before it follows a navigation. Confirm (also the question before
// leaving a page) is answered yes, so that no navigation is held up; a prompt
// is cancelled.
class GuardedPage : public QWebEnginePage {
public:
    using NavigationFilter = std::function<bool(const QUrl&, NavigationType, bool isMainFrame)>;
    GuardedPage(QWebEngineProfile* profile, std::function<void()> onDialog,
                std::function<void(const QString&)> onConsole, NavigationFilter onNavigation, QObject* parent)
        : QWebEnginePage(profile != nullptr ? profile : QWebEngineProfile::defaultProfile(), parent),
          onDialog_(std::move(onDialog)),
          onConsole_(std::move(onConsole)),
          onNavigation_(std::move(onNavigation)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return onNavigation_(url, type, isMainFrame);
    }
    void javaScriptAlert(const QUrl& /*origin*/, const QString& /*message*/) override { onDialog_(); }
    bool javaScriptConfirm(const QUrl& /*origin*/, const QString& /*message*/) override {
        onDialog_();
        return true;
    }
    bool javaScriptPrompt(const QUrl& /*origin*/, const QString& /*message*/, const QString& /*value*/,
                          QString* /*result*/) override {
        onDialog_();
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/, const QString& message, int /*line*/,
                                  const QString& /*source*/) override {
        onConsole_(message);
    }

private:
    std::function<void()> onDialog_;
    std::function<void(const QString&)> onConsole_;
    NavigationFilter onNavigation_;
};

// Refuses a request for credentials: Qt answers one nobody handles with an
// empty user name, which the server refuses again, and the view asks anew
// until the network stack gives up (32 requests for one 401). A null
// authenticator cancels the request, and the view shows the 401 page.
void RefuseCredentials(QAuthenticator* authenticator) {
    *authenticator = QAuthenticator();
}

}  // namespace

std::string EscapeControlCharacters(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069)) {
            escaped += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        } else if (u == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else {
            escaped += c;
        }
    }
    return escaped.toStdString();
}

WebViewPage::WebViewPage(QWidget* host, QObject* parent) : QObject(parent), host_(host) {
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &WebViewPage::RequestSnapshot);
}

void WebViewPage::PrepareHost(QWidget* host) {
    // Without OpenGL (the web engine's shared context could not be made) the
    // window is better left drawn by the CPU: it would stay blank otherwise.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared == nullptr || !shared->isValid()) {
        return;
    }
    auto* placeholder = new QOpenGLWidget(host);
    placeholder->setObjectName(QStringLiteral("WebViewPlaceholder"));
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->resize(0, 0);
    placeholder->hide();
}

WebViewPage::~WebViewPage() {
    // A view of its own goes with this object; one inside the host goes with
    // the host.
    if (ownsView_) {
        delete view_;
    }
}

void WebViewPage::EnsureView() {
    if (view_) {
        return;
    }
    if (host_) {
        view_ = new QWebEngineView(host_);
        QLayout* layout = host_->layout();
        if (layout == nullptr) {
            layout = new QVBoxLayout(host_);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(view_);
    } else {
        view_ = new QWebEngineView();
        ownsView_ = true;
        view_->resize(1024, 768);
    }
    QPointer<QWebEngineView> view = view_;
    auto* page = new GuardedPage(
        profile_,
        [this, view] {
            if (view) {
                NoteDialog(view->url().toEncoded().toStdString());
            }
        },
        [this](const QString& message) {
            if (OnConsoleMessage) {
                OnConsoleMessage(EscapeControlCharacters(message));
            }
        },
        [this](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            // Our own load() comes as typed (or, for the address shown, as a
            // reload); a meta refresh, a Refresh header and a server's redirect
            // all come as redirects.
            const bool ours = type == QWebEnginePage::NavigationTypeTyped ||
                              type == QWebEnginePage::NavigationTypeReload ||
                              type == QWebEnginePage::NavigationTypeOther;
            return AcceptNavigation(url, ours, type == QWebEnginePage::NavigationTypeRedirect, isMainFrame);
        },
        view_);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl& /*url*/, QAuthenticator* authenticator) { RefuseCredentials(authenticator); });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl& /*url*/, QAuthenticator* authenticator, const QString& /*proxy*/) {
                RefuseCredentials(authenticator);
            });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { unresponsive_ = true; });
    connect(page, &QWebEnginePage::loadingChanged, this, &WebViewPage::NoteLoading);
    view_->setPage(page);
    view_->show();
    connect(view_, &QWebEngineView::loadProgress, this, &WebViewPage::RequestSnapshot);
    connect(view_, &QWebEngineView::loadFinished, this, &WebViewPage::RequestSnapshot);
    connect(view_, &QWebEngineView::urlChanged, this, &WebViewPage::RequestSnapshot);
    refresh_.start();
}

void WebViewPage::DropView() {
    refresh_.stop();
    if (QWebEngineView* view = view_.data()) {
        view->page()->disconnect(this);
        view->disconnect(this);
        view_ = nullptr;
        delete view;
    }
    ownsView_ = false;
    // Requests to the old renderer are no longer waited for.
    answered_ = asked_;
    unresponsive_ = false;
}

void WebViewPage::Navigate(const std::string& url) {
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid()) {
        throw SystemError("Invalid URL " + url);
    }
    if (unresponsive_) {
        DropView();
    }
    retried_ = false;
    Load(target);
}

void WebViewPage::Load(const QUrl& target) {
    EnsureView();
    requested_ = target;
    document_ = target;
    stage_ = Stage::Requested;
    outcome_ = LoadOutcome::Pending;
    HideLoadFailure();
    QWebEnginePage* page = view_->page();
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    StampNextDocuments();
    refresh_.start();
    view_->load(target);
}

bool WebViewPage::ReplaceSilentView() {
    const bool arrived = stage_ == Stage::Arrived || stage_ == Stage::Unguarded || outcome_ != LoadOutcome::Pending;
    if (arrived || !view_ || retried_) {
        return false;
    }
    // The document asked for has not come. A renderer that still answers is
    // waiting for a slow server: let it wait. One that has answered nothing
    // for a third of the limit is stopped or busy with the page before (a
    // page it cannot lay out): the document will never come there, so a new
    // view asks for it once more.
    const bool silent = unresponsive_ || (asked_ > answered_ && waitingSince_.elapsed() >= unansweredLimitMs_ / 3);
    if (!silent) {
        return false;
    }
    retried_ = true;
    ++replaced_;
    DropView();
    Load(requested_);
    return true;
}

bool WebViewPage::AcceptNavigation(const QUrl& url, bool ours, bool redirect, bool isMainFrame) {
    // Frames inside the page load as the page says; the run reads the main
    // document only.
    if (!isMainFrame) {
        return true;
    }
    switch (stage_) {
        case Stage::Unguarded:
            // The user completes the engine's page; its scripts run on the
            // engine's hosts alone, and go off where the view leaves them.
            view_->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled,
                                                    scriptsOn_ && scriptsOn_(url.toEncoded().toStdString()));
            return true;
        case Stage::Requested:
            // Our own load() comes first; a redirect or a click before it is
            // the previous page's.
            if (ours) {
                stage_ = Stage::Loading;
                return true;
            }
            break;
        case Stage::Loading:
            // Before our document has come, a redirect is the server's answer
            // to our request (a 302 to https, to the verification page): it is
            // the document to read.
            if (redirect) {
                document_ = url;
                return true;
            }
            break;
        case Stage::Arrived:
            break;
    }
    // The page's own navigation: a meta refresh (the engine's <noscript>
    // refresh to its no-script address, a refresh to itself or elsewhere), a
    // Refresh header, a click. Following it would request a second document
    // for one page and replace the one the run reads.
    ++refused_;
    return false;
}

void WebViewPage::NoteLoading(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || outcome_ != LoadOutcome::Pending ||
        stage_ == Stage::Requested || (info.url() != document_ && info.url() != requested_)) {
        return;  // another load's end: one cut off, or one refused before it started
    }
    if (stage_ == Stage::Loading) {
        stage_ = Stage::Arrived;
    }
    // Snapshots asked for from now on see the document as it stays.
    settledFrom_ = asked_ + 1;
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            outcome_ = LoadOutcome::Succeeded;
            ++loadsSucceeded_;
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            outcome_ = LoadOutcome::Failed;
            ++loadsFailed_;
            // A server's own error page (an HTTP status) shows itself.
            if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                ShowLoadFailure(QString::fromLatin1(info.url().toEncoded()), info.errorString());
            }
            break;
        default:
            // Stopped: cut off by the next request before it ended, which is
            // no failure to tell.
            outcome_ = LoadOutcome::Stopped;
            break;
    }
    RequestSnapshot();
    emit PageChanged();
}

std::string WebViewPage::Location() {
    return view_ ? view_->url().toEncoded().toStdString() : std::string();
}

PageSnapshot WebViewPage::Snapshot() {
    if (snapshotNavigation_ != navigation_ && outcome_ == LoadOutcome::Failed) {
        // The page asked for could not be loaded: that is what it shows.
        PageSnapshot failed;
        failed.Location = requested_.toEncoded().toStdString();
        return failed;
    }
    if (snapshotNavigation_ != navigation_) {
        PageSnapshot stale;
        stale.Location = Location();
        stale.Current = false;
        return stale;
    }
    PageSnapshot snapshot = snapshot_;
    if (snapshot.Location.empty()) {
        snapshot.Location = Location();
    }
    return snapshot;
}

void WebViewPage::AllowPageScripts(const std::function<bool(const std::string& location)>& onEngine) {
    if (!view_ || unresponsive_ || !onEngine(Location())) {
        return;
    }
    scriptsOn_ = onEngine;
    // The page is the user's now, to complete as its scripts lead; what it
    // shows may change at any moment.
    stage_ = Stage::Unguarded;
    refresh_.start();
    view_->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The page shown so far had its scripts off: the reloaded one is another
    // document.
    StampNextDocuments();
    view_->reload();
}

void WebViewPage::StampNextDocuments() {
    // Every document made from now on carries the number of this navigation,
    // in the snapshot script's world, where the page cannot reach it.
    ++navigation_;
    QWebEngineScriptCollection& scripts = view_->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(StampScriptName())) {
        scripts.remove(old);
    }
    QWebEngineScript stamp;
    stamp.setName(StampScriptName());
    stamp.setInjectionPoint(QWebEngineScript::DocumentCreation);
    stamp.setWorldId(QWebEngineScript::ApplicationWorld);
    stamp.setRunsOnSubFrames(false);
    stamp.setSourceCode(NavigationStampScript(navigation_));
    scripts.insert(stamp);
}

QWebEngineView* WebViewPage::View() const {
    return view_;
}

QString WebViewPage::FailureNotice() const {
    return failureNotice_ && failureNotice_->isVisible() ? failureNotice_->text() : QString();
}

void WebViewPage::ShowLoadFailure(const QString& url, const QString& reason) {
    if (!view_) {
        return;
    }
    if (!failureNotice_) {
        failureNotice_ = new QLabel(view_);
        failureNotice_->setAlignment(Qt::AlignCenter);
        failureNotice_->setWordWrap(true);
        failureNotice_->setTextFormat(Qt::PlainText);
        failureNotice_->setAutoFillBackground(true);
        view_->installEventFilter(this);
    }
    failureNotice_->setText(QStringLiteral("无法访问此网站\n\n") + url + QStringLiteral("\n") + reason);
    failureNotice_->setGeometry(view_->rect());
    failureNotice_->raise();
    failureNotice_->show();
}

void WebViewPage::HideLoadFailure() {
    if (failureNotice_) {
        failureNotice_->hide();
    }
}

bool WebViewPage::eventFilter(QObject* watched, QEvent* event) {
    // The notice follows the size of the view it lies on (its parent); the
    // view may be half destroyed when it sends other events.
    if (event->type() == QEvent::Resize && failureNotice_ && watched == failureNotice_->parent()) {
        failureNotice_->setGeometry(failureNotice_->parentWidget()->rect());
    }
    return QObject::eventFilter(watched, event);
}

void WebViewPage::NoteDialog(const std::string& url) {
    if (dialogNoted_) {
        return;
    }
    dialogNoted_ = true;
    if (OnPageDialog) {
        OnPageDialog(url);
    }
}

void WebViewPage::RequestSnapshot() {
    if (ReplaceSilentView() || !view_ || unresponsive_) {
        return;
    }
    if (asked_ > answered_) {
        if (waitingSince_.elapsed() > unansweredLimitMs_) {
            // The renderer is hung or still busy with a page it cannot lay
            // out: the next page gets a new view.
            unresponsive_ = true;
            return;
        }
        if (asked_ - answered_ >= kMaxUnanswered) {
            return;
        }
    } else {
        waitingSince_.start();
    }
    const std::uint64_t ticket = ++asked_;
    QPointer<WebViewPage> self(this);
    view_->page()->runJavaScript(PageSnapshotScript(), QWebEngineScript::ApplicationWorld,
                                 [self, ticket](const QVariant& result) {
                                     // Answers come in order; a late one never replaces a newer one,
                                     // and one lost with its document counts as answered by a later one.
                                     if (!self || ticket <= self->answered_) {
                                         return;
                                     }
                                     self->answered_ = ticket;
                                     if (self->asked_ > ticket) {
                                         self->waitingSince_.start();
                                     }
                                     const std::uint64_t navigation = SnapshotNavigation(result);
                                     if (navigation != self->navigation_) {
                                         return;  // a document of an earlier navigation, still shown
                                     }
                                     // Our document exists: what comes after it is the page's doing.
                                     if (self->stage_ == Stage::Loading) {
                                         self->stage_ = Stage::Arrived;
                                     }
                                     if (!SnapshotParsed(result)) {
                                         return;  // still being parsed: its text and links are not all there
                                     }
                                     if (self->stage_ != Stage::Unguarded && SnapshotOfBlankDocument(result)) {
                                         // A refresh to about:blank commits without a request, so it never
                                         // comes to be refused; the page it blanked stays the one read.
                                         return;
                                     }
                                     ++self->applied_;
                                     // With its scripts off a page does not change once its load has
                                     // ended: the snapshot taken after that is its last.
                                     if (self->stage_ != Stage::Unguarded && self->outcome_ != LoadOutcome::Pending &&
                                         ticket >= self->settledFrom_) {
                                         self->refresh_.stop();
                                     }
                                     const bool first = self->snapshotNavigation_ != navigation;
                                     PageSnapshot taken = PageSnapshotFromScript(result);
                                     // A page left to the user goes where its scripts and the user
                                     // lead it, every document under the one stamp: each snapshot
                                     // that shows something else is news.
                                     const bool moved = self->stage_ == Stage::Unguarded && taken != self->snapshot_;
                                     self->snapshot_ = std::move(taken);
                                     self->snapshotNavigation_ = navigation;
                                     if (first || moved) {
                                         emit self->PageChanged();
                                     }
                                 });
}

}  // namespace tavrisk::qt
