/*
 * Puts a QWebEngineView behind the page port and turns the page's asynchronous script answers into
 * a stored snapshot that the synchronous getters return. The view is made on the first Navigate;
 * from then on, view signals and the refresh timer all call RequestSnapshot, and numbered tickets
 * make sure only the newest answer is kept.
 */
#include "app/WebViewPage.h"

#include "app/PageSnapshotScript.h"
#include "app/Texts.h"
#include "platform/Error.h"

#include <QLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace tavrisk::app {

std::string PageTextFromBrowser(const QString& text) {
    // CR LF pairs are first folded to LF so that they do not become CR CR LF. For example,
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone CR stays as it is.
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Gbk(crlf);
}

WebViewPage::WebViewPage(QWidget* host, QObject* parent) : QObject(parent), host_(host) {
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &WebViewPage::RequestSnapshot);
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
        // A host with no layout gets a margin-free vertical layout, so the view fills the host.
        if (layout == nullptr) {
            layout = new QVBoxLayout(host_);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(view_);
        view_->show();
    } else {
        view_ = new QWebEngineView();
        // This view has no parent, so the destructor has to delete it.
        ownsView_ = true;
        view_->resize(1024, 768);
        view_->show();
    }
    connect(view_, &QWebEngineView::loadProgress, this, &WebViewPage::RequestSnapshot);
    connect(view_, &QWebEngineView::loadFinished, this, &WebViewPage::RequestSnapshot);
    connect(view_, &QWebEngineView::urlChanged, this, &WebViewPage::RequestSnapshot);
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) { ++(ok ? loadsSucceeded_ : loadsFailed_); });
    // The timer starts only once a view exists, so no snapshot is asked for before the first
    // Navigate.
    refresh_.start();
}

void WebViewPage::Navigate(const std::string& url) {
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    // StrictMode rejects a malformed address, and the throw comes before EnsureView, so a bad URL
    // never starts the engine.
    if (!target.isValid()) {
        throw SystemError("Invalid URL " + url);
    }
    EnsureView();
    view_->load(target);
}

std::string WebViewPage::PageText() {
    return snapshot_.Text;
}

std::string WebViewPage::Location() {
    return view_ ? view_->url().toEncoded().toStdString() : std::string();
}

PageSnapshot WebViewPage::Snapshot() {
    PageSnapshot snapshot = snapshot_;
    // Before the first answer, the snapshot has no address, so the view's current URL is used
    // instead.
    if (snapshot.Location.empty()) {
        snapshot.Location = Location();
    }
    return snapshot;
}

QWebEngineView* WebViewPage::View() const {
    return view_;
}

void WebViewPage::RequestSnapshot() {
    if (!view_) {
        return;
    }
    // Each request gets a ticket one higher than the last, which the answer handler compares
    // against applied_.
    const std::uint64_t ticket = ++asked_;
    // The guard turns an answer that arrives after this object is destroyed into a no-op.
    QPointer<WebViewPage> self(this);
    view_->page()->runJavaScript(PageSnapshotScript(), [self, ticket](const QVariant& result) {
        // Answers come in order; a late one never replaces a newer one.
        if (!self || ticket <= self->applied_) {
            return;
        }
        self->applied_ = ticket;
        self->snapshot_ = PageSnapshotFromScript(result);
    });
}

}  // namespace tavrisk::app
