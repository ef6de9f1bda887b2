// The snapshot script in a real web view, over the result pages the engine
// has written over the years (served by the local test engine), with the
// page's own JavaScript on and off, and run in the page's world and in an
// isolated one.
#include "qt/PageSnapshotScript.h"

#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace tavrisk::qt {
namespace {

using test::G;
using test::TestEngine;
using test::WaitFor;

struct Setting {
    const char* name;
    bool pageScripts;
    quint32 world;
};

const Setting kSettings[] = {
    {"page scripts on, main world", true, QWebEngineScript::MainWorld},
    {"page scripts off, application world", false, QWebEngineScript::ApplicationWorld},
};

// How long a page or a script answer may take (a guard against a hang).
constexpr int kPageMs = 30000;

// Follows the loads the test starts and none the page starts itself (the
// engine's <noscript> refresh, which a page without scripts applies), as the
// program's view does.
class StillPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& /*url*/, NavigationType type, bool isMainFrame) override {
        return !isMainFrame || type != NavigationTypeRedirect;
    }
};

// A view of its own; each load and each script answer is waited for in the
// event loop.
class ScriptView {
public:
    explicit ScriptView(const Setting& setting) : setting_(setting) {
        view_.setPage(new StillPage(&view_));
        view_.resize(1024, 768);
        view_.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, setting.pageScripts);
        view_.show();
    }

    bool Load(const QUrl& url) {
        return Loaded([&] { view_.load(url); });
    }

    bool SetHtml(const std::string& gbkHtml, const QUrl& base) {
        return Loaded([&] {
            view_.setContent(QByteArray::fromStdString(gbkHtml), QStringLiteral("text/html;charset=GBK"), base);
        });
    }

    PageSnapshot Snapshot(const QString& script = PageSnapshotScript()) {
        std::optional<QVariant> answer;
        view_.page()->runJavaScript(script, setting_.world, [&](const QVariant& result) { answer = result; });
        EXPECT_TRUE(WaitFor([&] { return answer.has_value(); }, kPageMs)) << "the script did not answer";
        return PageSnapshotFromScript(answer.value_or(QVariant()));
    }

private:
    // Starts a load and handles events until it has finished; whether it
    // succeeded.
    bool Loaded(const std::function<void()>& start) {
        std::optional<bool> finished;
        const auto done = QObject::connect(&view_, &QWebEngineView::loadFinished, [&](bool success) {
            // The first: a refresh refused after it ends as a load of its own.
            if (!finished) {
                finished = success;
            }
        });
        start();
        EXPECT_TRUE(WaitFor([&] { return finished.has_value(); }, kPageMs)) << "the page did not finish loading";
        QObject::disconnect(done);
        return finished.value_or(false);
    }

    Setting setting_;
    QWebEngineView view_;
};

const char* Name(NextPageLink link) {
    switch (link) {
        case NextPageLink::None:
            return "none";
        case NextPageLink::Link:
            return "link";
        case NextPageLink::Hidden:
            return "hidden";
    }
    return "?";
}

TEST(PageSnapshotScript, TheNextLinkOfEveryResultPageForm) {
    TestEngine engine;
    const struct {
        const char* word;
        TestEngine::PageForm form;
    } words[] = {
        {"plain", TestEngine::PageForm::Plain},
        {"y2019", TestEngine::PageForm::Link2019},
        {"y2026", TestEngine::PageForm::Link2026},
        {"fresh", TestEngine::PageForm::Link2026Fresh},
    };
    for (const auto& w : words) {
        engine.AddKeyword(w.word, 3);
        engine.ServeForm(w.word, w.form);
    }
    struct Case {
        const char* word;
        int pn;
        NextPageLink next;
        std::string shownLink;  // what the text shows of the link
    };
    const Case cases[] = {
        // Its link leads nowhere ("#"); the run finds its marker in the text.
        {"plain", 0, NextPageLink::None, G("下一页>")},
        {"y2019", 0, NextPageLink::Link, G("下一页>")},
        {"y2019", 10, NextPageLink::Link, G("下一页>")},
        {"y2019", 20, NextPageLink::None, ""},
        // The NO-BREAK SPACE comes out as a plain space.
        {"y2026", 0, NextPageLink::Link, G("下一页 >")},
        {"y2026", 20, NextPageLink::None, ""},
        {"fresh", 10, NextPageLink::Hidden, ""},
        {"fresh", 20, NextPageLink::None, ""},
    };
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        ScriptView view(setting);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.word) + " pn " + std::to_string(c.pn));
            const std::string url = "http://" + engine.Host() + "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=" + c.word +
                                    "&pn=" + std::to_string(c.pn) + "&cl=3";
            ASSERT_TRUE(view.Load(QUrl(QString::fromStdString(url))));
            const PageSnapshot page = view.Snapshot();
            EXPECT_STREQ(Name(page.NextLink), Name(c.next));
            EXPECT_EQ(page.Location, url);
            EXPECT_EQ(page.Title, std::string(c.word) == "plain" ? std::string(c.word) : c.word + G("_百度搜索"));
            EXPECT_NE(page.Text.find(G("传真：")), std::string::npos);
            EXPECT_EQ(page.Text.find('?'), std::string::npos);
            if (!c.shownLink.empty()) {
                EXPECT_NE(page.Text.find(c.shownLink), std::string::npos);
            }
            if (c.next == NextPageLink::Hidden) {
                EXPECT_EQ(page.Text.find(G("下一页")), std::string::npos);
            }
        }
    }
}

// Anchors that read like a next link but are none, and the blanks and signs
// a next link may have.
TEST(PageSnapshotScript, OnlyALinkToAFurtherResultPageOfTheSameHostCounts) {
    struct Case {
        const char* name;
        std::string body;
        NextPageLink next;
    };
    const std::string here = "http://127.0.0.1:9/baidu?word=a&pn=10&cl=3";
    const Case cases[] = {
        {"full-width sign after a full-width space", G("<a href=\"/s?wd=a&amp;pn=20\">下一页　＞</a>"),
         NextPageLink::Link},
        {"TAB and line break", G("<a href=\"/s?wd=a&amp;pn=20\">下一页\t\n&gt;</a>"), NextPageLink::Link},
        {"the word in a hidden parent",
         G("<a href=\"/s?pn=20\"><b style=\"visibility:hidden\"><i>下一页&gt;</i></b></a>"), NextPageLink::Hidden},
        {"another host", G("<a href=\"http://example.com/s?wd=a&amp;pn=20\">下一页&gt;</a>"), NextPageLink::None},
        {"no offset", G("<a href=\"/s?wd=a\">下一页&gt;</a>"), NextPageLink::None},
        {"back to this page", G("<a href=\"/s?wd=a&amp;pn=10\">下一页&gt;</a>"), NextPageLink::None},
        {"offset only in the fragment", G("<a href=\"/s?wd=a#pn=20\">下一页&gt;</a>"), NextPageLink::None},
        {"not the sign", G("<a href=\"/s?wd=a&amp;pn=20\">下一页 》</a>"), NextPageLink::None},
        {"no link, text only", G("<p>下一页&gt;</p>"), NextPageLink::None},
        {"a result titled with the words, then the link",
         G("<a href=\"http://shop.example/p?pn=99\">下一页&gt;网上商城</a><a href=\"/s?pn=20\">下一页&gt;</a>"),
         NextPageLink::Link},
    };
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        ScriptView view(setting);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(view.SetHtml("<html><head><title>t</title></head><body>" + c.body + "</body></html>",
                                     QUrl(QString::fromStdString(here))));
            const PageSnapshot page = view.Snapshot();
            EXPECT_EQ(page.Location, here);
            EXPECT_STREQ(Name(page.NextLink), Name(c.next));
        }
    }
}

// Another engine's rule, given as parameters: its word, its signs and its
// offset key are taken as they are written, none of their characters as a
// pattern.
TEST(PageSnapshotScript, TheNextLinkOfAnotherEnginesRule) {
    const QString script = PageSnapshotScript(NextPageRule{"Next", "»+", "page.no"});
    struct Case {
        const char* name;
        std::string body;
        NextPageLink next;
    };
    const std::string here = "http://127.0.0.1:9/find?q=a&page.no=10";
    const Case cases[] = {
        {"its word and sign", "<a href=\"/find?q=a&amp;page.no=20\">Next&nbsp;&raquo;</a>", NextPageLink::Link},
        {"its other sign", "<a href=\"/find?q=a&amp;page.no=20\">Next +</a>", NextPageLink::Link},
        {"a key that only matches as a pattern", "<a href=\"/find?q=a&amp;pageXno=20\">Next &raquo;</a>",
         NextPageLink::None},
        {"the default engine's word", G("<a href=\"/find?q=a&amp;page.no=20\">下一页&gt;</a>"), NextPageLink::None},
    };
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        ScriptView view(setting);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(view.SetHtml(
                "<html><head><meta charset=\"GBK\"><title>t</title></head><body>" + c.body + "</body></html>",
                QUrl(QString::fromStdString(here))));
            EXPECT_STREQ(Name(view.Snapshot(script).NextLink), Name(c.next));
        }
    }
}

}  // namespace
}  // namespace tavrisk::qt
