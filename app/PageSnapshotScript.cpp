/*
 * Builds a script that reports the page's address, title, text and navigation stamp as one object,
 * and turns that object into a PageSnapshot. NavigationStampScript writes a number into the page
 * that the snapshot script reads back, so a result can be matched to the navigation it came from.
 */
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
        next: '',
        navigation: String(window.tavriskNavigation || 0)
    };
})())JS");
}

PageSnapshot PageSnapshotFromScript(const QVariant& result) {
    PageSnapshot snapshot;
    const QVariantMap fields = result.toMap();
    // A result that is not a map, or an empty one, gives a default snapshot.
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

QString NavigationStampScript(std::uint64_t navigation) {
    return QStringLiteral("window.tavriskNavigation = '%1';").arg(navigation);
}

std::uint64_t SnapshotNavigation(const QVariant& result) {
    // A missing or non-numeric stamp reads as 0, because toULongLong returns 0 on failure.
    return result.toMap().value(QStringLiteral("navigation")).toString().toULongLong();
}

}  // namespace tavrisk::app
