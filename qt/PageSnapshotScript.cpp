#include "qt/PageSnapshotScript.h"

#include "platform/SearchEngine.h"
#include "qt/Texts.h"

#include <QVariantMap>

namespace tavrisk::qt {

namespace {

// A JavaScript string literal of the text, every UTF-16 unit escaped, so
// that no character of it can end the literal.
QString JavaScriptString(const std::string& utf8) {
    QString literal = QStringLiteral("'");
    for (const QChar c : QString::fromStdString(utf8)) {
        literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return literal + QStringLiteral("'");
}

}  // namespace

std::string PageTextFromBrowser(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Gbk(crlf);
}

// Reads the document only (anchors, their text nodes, computed styles), never
// anything a page script made, so it answers the same with the page's own
// JavaScript switched off and in an isolated world.
//
// A next-page link: an anchor whose whole text (hidden parts included) holds
// the rule's word, optional blanks (space, TAB, line breaks, NO-BREAK SPACE,
// full-width space) and one of its signs, and whose address is a page of the
// same host with an offset (the rule's key) beyond the shown page's.
// "hidden" when the page's style hides the word (display none or visibility
// hidden on it or above it), so that only an arrow shows.
QString PageSnapshotScript(const NextPageRule& rule) {
    return QStringLiteral(R"JS((function () {
    function literal(text) {
        return text.replace(/[\\^$.*+?()[\]{}|\/-]/g, '\\$&');
    }
    var word = %1;
    var pattern = new RegExp(literal(word) + '[ \\t\\r\\n\\u00a0\\u3000]*[' + literal(%2) + ']');
    var key = new RegExp('[?&]' + literal(%3) + '=(\\d+)');
    function offset(href) {
        var m = key.exec(String(href).split('#')[0]);
        return m ? parseInt(m[1], 10) : -1;
    }
    function shown(node) {
        for (var e = node.parentElement; e; e = e.parentElement) {
            var style = window.getComputedStyle(e);
            if (style && (style.display === 'none' || style.visibility === 'hidden')) {
                return false;
            }
        }
        return true;
    }
    function next() {
        var here = offset(document.location.href);
        var anchors = document.getElementsByTagName('a');
        var found = '';
        for (var i = 0; i < anchors.length; ++i) {
            var a = anchors[i];
            if (!pattern.test(String(a.textContent || ''))) {
                continue;
            }
            if (a.hostname !== document.location.hostname || offset(a.href) <= Math.max(here, 0)) {
                continue;
            }
            var walker = document.createTreeWalker(a, NodeFilter.SHOW_TEXT, null);
            for (var t = walker.nextNode(); t; t = walker.nextNode()) {
                if (String(t.nodeValue).indexOf(word) >= 0 && shown(t)) {
                    return 'link';
                }
            }
            found = 'hidden';
        }
        return found;
    }
    if (document.readyState === 'loading') {
        // Still being parsed: not to be read yet, and no layout forced on it.
        return {parsed: false, navigation: String(window.tavriskNavigation || 0)};
    }
    var body = document.body;
    var link = '';
    try {
        link = body ? next() : '';
    } catch (e) {
        link = '';
    }
    var frames = [];
    var frameElements = document.querySelectorAll('iframe, frame');
    for (var f = 0; f < frameElements.length && f < 16; ++f) {
        var title = '';
        try {
            var inner = frameElements[f].contentDocument;
            title = inner ? String(inner.title || '') : '';
        } catch (e) {
            title = '';
        }
        frames.push({href: String(frameElements[f].src || ''), title: title});
    }
    return {
        href: String(document.location.href),
        frames: frames,
        title: String(document.title || ''),
        text: body ? String(body.innerText) : '',
        next: link,
        parsed: true,
        navigation: String(window.tavriskNavigation || 0)
    };
})())JS")
        .arg(JavaScriptString(rule.word), JavaScriptString(rule.signs), JavaScriptString(rule.offsetKey));
}

QString PageSnapshotScript() {
    return PageSnapshotScript(Engine().nextPage);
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
    for (const QVariant& frame : fields.value(QStringLiteral("frames")).toList()) {
        const QVariantMap frameFields = frame.toMap();
        snapshot.Frames.push_back(PageFrame{PageTextFromBrowser(frameFields.value(QStringLiteral("title")).toString()),
                                            frameFields.value(QStringLiteral("href")).toString().toStdString()});
    }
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
    return result.toMap().value(QStringLiteral("navigation")).toString().toULongLong();
}

bool SnapshotOfBlankDocument(const QVariant& result) {
    return result.toMap().value(QStringLiteral("href")).toString().startsWith(QStringLiteral("about:"));
}

bool SnapshotParsed(const QVariant& result) {
    return result.toMap().value(QStringLiteral("parsed")).toBool();
}

}  // namespace tavrisk::qt
