#include "app/PageSnapshotScript.h"

#include "app/WebViewPage.h"

#include <QVariantMap>

namespace tavrisk::app {

QString PageSnapshotScript() {
    return QStringLiteral(R"JS((function () {
    var body = document.body;
    return {
        href: String(document.location.href),
        title: String(document.title || ''),
        text: body ? String(body.innerText) : '',
        next: ''
    };
})())JS");
}

PageSnapshot PageSnapshotFromScript(const QVariant& result) {
    PageSnapshot snapshot;
    const QVariantMap fields = result.toMap();
    if (fields.isEmpty()) {
        return snapshot;
    }
    snapshot.Text = PageTextFromBrowser(fields.value(QStringLiteral("text")).toString());
    snapshot.Title = PageTextFromBrowser(fields.value(QStringLiteral("title")).toString());
    snapshot.Location = fields.value(QStringLiteral("href")).toString().toStdString();
    const QString next = fields.value(QStringLiteral("next")).toString();
    if (next == QStringLiteral("link")) {
        snapshot.NextLink = NextPageLink::Link;
    } else if (next == QStringLiteral("hidden")) {
        snapshot.NextLink = NextPageLink::Hidden;
    }
    return snapshot;
}

}  // namespace tavrisk::app
