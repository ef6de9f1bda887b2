#include "qt/WebViewPage.h"

#include "qt/PageSnapshotScript.h"
#include "harvest/VerificationPage.h"
#include "platform/Error.h"
#include "tests/support/FixedQueryUrl.h"
#include "tests/support/TestEngine.h"
#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QUrl>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::qt {
namespace {

using test::G;
using test::Settle;
using test::TestEngine;
using test::WaitFor;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(WebViewPage, BrowserTextBecomesGbkWithCrLf) {
    struct Case {
        const char* name;
        QString text;
        std::string page;
    };
    const Case cases[] = {
        {"empty", QString(), ""},
        {"line feeds", QStringLiteral("a\nb\n\nc"), "a\r\nb\r\n\r\nc"},
        {"CR LF kept single", QStringLiteral("a\r\nb"), "a\r\nb"},
        {"Chinese", QStringLiteral("传真：0571-1234567\n下一页>"), G("传真：0571-1234567") + "\r\n" + G("下一页>")},
        {"outside GBK", QStringLiteral("a\u0E01b"), "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageTextFromBrowser(c.text), c.page);
    }
}

TEST(WebViewPage, ControlCharactersOfAPageAreEscapedForTheTerminal) {
    struct Case {
        const char* name;
        QString text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("keyword 1 of 2"), "keyword 1 of 2"},
        {"title escape", QStringLiteral("\x1b]0;PWNED\x07"), "\\u001b]0;PWNED\\u0007"},
        {"line ends", QStringLiteral("a\r\nkeyword 9 of 9"), "a\\u000d\\u000akeyword 9 of 9"},
        {"DEL and C1", QStringLiteral("a\x7f\u009bb"), "a\\u007f\\u009bb"},
        {"separators and overrides", QStringLiteral("\u2028\u202e\u2066"), "\\u2028\\u202e\\u2066"},
        {"a backslash cannot forge one", QStringLiteral("\\u001b"), "\\\\u001b"},
        {"Chinese kept", QStringLiteral("传真"), "传真"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown);
    }
}

TEST(WebViewPage, TheEngineStartsOnlyWithTheFirstPage) {
    QWidget host;
    WebViewPage view(&host);
    EXPECT_EQ(view.View(), nullptr);
    EXPECT_EQ(view.Snapshot().Text, "");
    // A URL that cannot be loaded at all is refused before anything starts.
    EXPECT_THROW(view.Navigate("http://exa mple.com/%zz"), SystemError);
    EXPECT_EQ(view.View(), nullptr);
}

// How long a page may take to show (a guard against a hang; real pages load
// in well under a second here).
constexpr int kPageMs = 20000;

// Every message that reaches Qt's message handler while it lives.
class QtMessages {
public:
    QtMessages() {
        const std::lock_guard lock(mutex_);
        messages_.clear();
        previous_ = qInstallMessageHandler(&QtMessages::Record);
    }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;
    static std::string All() {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    static void Record(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message) {
        const std::lock_guard lock(mutex_);
        messages_ += message.toStdString() + "\n";
    }
    static inline std::mutex mutex_;
    static inline std::string messages_;
    QtMessageHandler previous_ = nullptr;
};

class WebViewPageTest : public ::testing::Test {
protected:
    WebViewPageTest() {
        for (const char* word : {"one", "two"}) {
            engine.AddKeyword(word, 2);
        }
    }

    std::string Url(const std::string& word, int pn = 0) const {
        return test::FixedPageUrl(test::FixedQueryBase(word, engine.Host()), pn);
    }
    // Adds a keyword whose page answers badly in the given way.
    std::string Hostile(const std::string& word, TestEngine::BadAnswer how) {
        engine.AddKeyword(word, 1);
        engine.AnswerBadly(word, how);
        return Url(word);
    }
    // Waits for a current snapshot holding text.
    bool WaitForText(const std::string& text) {
        return WaitFor(
            [&] {
                const PageSnapshot page = view.Snapshot();
                return page.Current && page.Text.find(text) != std::string::npos;
            },
            kPageMs);
    }
    bool WaitForTitle(const std::string& title) {
        return WaitFor(
            [&] {
                const PageSnapshot page = view.Snapshot();
                return page.Current && page.Title == title;
            },
            kPageMs);
    }

    // The addresses of the engine's own hosts, where a page left to the user
    // may run its scripts.
    std::function<bool(const std::string&)> OnEngine() const {
        return [host = engine.Host()](const std::string& location) { return IsOnEngineHost(location, host); };
    }

    TestEngine engine;
    QWidget host;
    WebViewPage view{&host};
};

// A tick must read the page requested last. Until something of it has come,
// the view tells so and gives no text, not the page before.
TEST_F(WebViewPageTest, SnapshotsBelongToTheNavigationRequestedLast) {
    const std::string one = TestEngine::NumbersOn(1, 0)[0];
    const std::string two = TestEngine::NumbersOn(2, 0)[0];
    view.Navigate(Url("one"));
    ASSERT_TRUE(WaitForText(one));
    EXPECT_EQ(view.Snapshot().Location, Url("one"));

    view.Navigate(Url("two"));
    const PageSnapshot stale = view.Snapshot();
    EXPECT_FALSE(stale.Current);
    EXPECT_EQ(stale.Text, "");
    EXPECT_EQ(stale.Title, "");
    EXPECT_EQ(stale.NextLink, NextPageLink::None);
    EXPECT_EQ(view.Snapshot().Text, "");

    ASSERT_TRUE(WaitForText(two));
    const PageSnapshot page = view.Snapshot();
    EXPECT_THAT(page.Text, Not(HasSubstr(one)));
    EXPECT_EQ(page.Location, Url("two"));
    EXPECT_EQ(page.Title, "two");
}

// While the run reads pages, their scripts do not run: no dialog, no
// redirect, no forged text, no console. When the page is left to the user
// with its scripts on, dialogs are answered unseen (told once), the snapshot
// still reads what the page shows, and the console stays silent; a page its
// script sends to another host runs no script of its own there.
TEST_F(WebViewPageTest, APageScriptCannotShowBoxesForgeTextLeaveOrSpeak) {
    std::vector<std::string> dialogs;
    view.OnPageDialog = [&dialogs](const std::string& url) { dialogs.push_back(url); };
    std::string console;  // what a debug switch would show
    view.OnConsoleMessage = [&console](const std::string& message) { console += message + "\n"; };
    const QtMessages messages;
    struct Case {
        const char* word;
        TestEngine::BadAnswer how;
        const char* titleWithScripts;  // the title once the page's script has run
    };
    const Case cases[] = {
        {"dialogs", TestEngine::BadAnswer::Dialogs, "after dialogs"},
        {"inner", TestEngine::BadAnswer::FakeInnerText, "inner"},
        {"console", TestEngine::BadAnswer::ConsoleEscape, "console"},
        {"script", TestEngine::BadAnswer::ScriptRedirect, "elsewhere"},
    };
    std::vector<std::string> own;  // the first number of each page
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string url = Hostile(c.word, c.how);
        own.push_back(TestEngine::NumbersOn(static_cast<int>(own.size()) + 3, 0)[0]);
        view.Navigate(url);
        ASSERT_TRUE(WaitForText(own.back()));
        Settle(700);
        const PageSnapshot page = view.Snapshot();
        EXPECT_EQ(page.Location, url);
        EXPECT_EQ(page.Title, c.word);
        EXPECT_THAT(page.Text, HasSubstr(own.back()));
        EXPECT_THAT(page.Text, Not(HasSubstr(TestEngine::ForgedNumber())));
    }
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(engine.ElsewhereRequests(), 0U);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.word) + " with scripts");
        view.Navigate(Url(c.word));
        ASSERT_TRUE(WaitForText(own[i]));
        view.AllowPageScripts(OnEngine());
        ASSERT_TRUE(WaitForTitle(c.titleWithScripts));
        if (c.how == TestEngine::BadAnswer::ConsoleEscape) {
            ASSERT_TRUE(WaitFor([&console] { return !console.empty(); }, kPageMs));
        }
        if (c.how == TestEngine::BadAnswer::FakeInnerText) {
            Settle(300);
            EXPECT_THAT(view.Snapshot().Text, Not(HasSubstr(TestEngine::ForgedNumber())));
            EXPECT_THAT(view.Snapshot().Text, HasSubstr(G("传真：")));
        }
    }
    // Three boxes on one page, told once.
    EXPECT_THAT(dialogs, ::testing::ElementsAre(Url("dialogs")));
    EXPECT_EQ(engine.ElsewhereRequests(), 1U);  // the script redirect, once its scripts ran
    EXPECT_THAT(QtMessages::All(), Not(HasSubstr(TestEngine::ConsoleMarker())));
    EXPECT_THAT(console, HasSubstr("\\u001b]0;PWNED\\u0007\\u001b[2J\\u000akeyword 9 of 9"));
    EXPECT_EQ(console.find('\x1b'), std::string::npos);
}

// One request, one document. Once the document asked for has come, the view
// follows none of the page's own navigations: the engine's <noscript> refresh
// to its no-script address, a refresh to the page itself (which would reload
// it without end), to another host, a Refresh header. The page stays the one
// read, and nothing refused counts as a failed load. A refresh to about:blank
// makes no request and cannot be refused: the page it blanks is still the one
// read. A server's redirect of the request is still followed.
TEST_F(WebViewPageTest, APageIsRequestedOnceAndItsOwnNavigationsAreNotFollowed) {
    using Bad = TestEngine::BadAnswer;
    struct Case {
        const char* word;
        std::optional<Bad> how;  // else a page of the engine's 2019 form
        bool followed;           // the server's redirect to the page elsewhere
        bool refused;            // a navigation the view was asked to follow and did not
    };
    const Case cases[] = {
        {"noscript", std::nullopt, false, true},     {"itself", Bad::RefreshItself, false, true},
        {"blank", Bad::RefreshBlank, false, false},  {"elsewhere", Bad::MetaRefresh, false, true},
        {"header", Bad::RefreshHeader, false, true}, {"moved", Bad::MovedElsewhere, true, false},
    };
    int keyword = 2;  // "one" and "two" come first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        engine.AddKeyword(c.word, 2);
        ++keyword;
        if (c.how) {
            engine.AnswerBadly(c.word, *c.how);
        } else {
            engine.ServeForm(c.word, TestEngine::PageForm::Link2019);
        }
        const std::size_t requestsBefore = engine.Requests().size();
        const std::size_t elsewhereBefore = engine.ElsewhereRequests();
        const int refusedBefore = view.NavigationsRefused();
        view.Navigate(Url(c.word));
        const std::string shown = c.followed ? TestEngine::ElsewhereNumber() : TestEngine::NumbersOn(keyword, 0)[0];
        ASSERT_TRUE(WaitForText(shown));
        ASSERT_TRUE(WaitFor([this] { return view.Outcome() != WebViewPage::LoadOutcome::Pending; }, kPageMs));
        Settle(1000);  // a refresh comes right after the load has ended

        const PageSnapshot page = view.Snapshot();
        EXPECT_TRUE(page.Current);
        EXPECT_THAT(page.Text, HasSubstr(shown));
        EXPECT_EQ(page.Location, c.followed ? engine.ElsewhereUrl() : Url(c.word));
        EXPECT_EQ(engine.Requests().size(), requestsBefore + 1);
        EXPECT_EQ(engine.ElsewhereRequests(), elsewhereBefore + (c.followed ? 1U : 0U));
        EXPECT_EQ(view.Outcome(), WebViewPage::LoadOutcome::Succeeded);
        EXPECT_EQ(view.NavigationsRefused() > refusedBefore, c.refused);
    }
    EXPECT_THAT(engine.NoScriptRequests(), ::testing::IsEmpty());
    EXPECT_EQ(view.LoadsFailed(), 0);
    EXPECT_EQ(view.LoadsSucceeded(), static_cast<int>(std::size(cases)));
}

// A page is read once its document has been parsed: an image on a host that
// never answers holds its load, not its reading.
TEST_F(WebViewPageTest, APageIsReadOnceParsedWhileItsImagesStillLoad) {
    engine.HoldResources(true);
    engine.AddKeyword("held", 2);
    engine.ServeForm("held", TestEngine::PageForm::Link2026);
    view.Navigate(Url("held"));
    ASSERT_TRUE(WaitForText(TestEngine::NumbersOn(3, 0)[1]));
    EXPECT_EQ(view.Outcome(), WebViewPage::LoadOutcome::Pending);
    EXPECT_EQ(view.Snapshot().NextLink, NextPageLink::Link);
    EXPECT_GT(engine.ResourceRequests(), 0U);
}

// With its scripts off a page does not change once loaded: the view reads it
// as it settles and then leaves it be, instead of taking its whole text again
// ten times a second for the rest of the interval.
TEST_F(WebViewPageTest, APageThatHasSettledIsNotReadAgain) {
    view.Navigate(Url("one"));
    ASSERT_TRUE(WaitForText(TestEngine::NumbersOn(1, 0)[0]));
    ASSERT_TRUE(WaitFor([this] { return view.Outcome() == WebViewPage::LoadOutcome::Succeeded; }, kPageMs));
    Settle(500);
    const std::uint64_t settled = view.Snapshots();
    Settle(1000);
    EXPECT_EQ(view.Snapshots(), settled);
    // Left to the user with its scripts on, the page may change: it is followed.
    view.AllowPageScripts(OnEngine());
    Settle(1000);
    EXPECT_GT(view.Snapshots(), settled);
}

// A page left to the user goes where the user and its scripts lead it, all
// under the one navigation: the view tells each page it comes to, and says
// nothing while the page stays as it is (it is still read ten times a second).
TEST_F(WebViewPageTest, APageLeftToTheUserTellsEveryPageItComesTo) {
    int changes = 0;
    QObject::connect(&view, &WebViewPage::PageChanged, [&changes] { ++changes; });
    view.Navigate(Url("one"));
    ASSERT_TRUE(WaitForTitle("one"));
    ASSERT_TRUE(WaitFor([this] { return view.Outcome() == WebViewPage::LoadOutcome::Succeeded; }, kPageMs));
    view.AllowPageScripts(OnEngine());
    ASSERT_TRUE(WaitFor([this] { return view.Snapshot().Current; }, kPageMs));
    Settle(500);
    const int shown = changes;
    const std::uint64_t snapshots = view.Snapshots();
    Settle(500);
    EXPECT_EQ(changes, shown);
    EXPECT_GT(view.Snapshots(), snapshots);

    view.View()->load(QUrl(QString::fromStdString(Url("two", 10))));
    ASSERT_TRUE(WaitForTitle("two"));
    EXPECT_GT(changes, shown);
    EXPECT_EQ(view.Snapshot().Location, Url("two", 10));
    Settle(500);
    const int atTwo = changes;
    Settle(500);
    EXPECT_EQ(changes, atTwo);
}

// A renderer that is stopped when the next page is asked for would never show
// it: the view is given up as soon as the page has not come within the limit,
// and the page asked for once more in a new one.
TEST_F(WebViewPageTest, APageARendererNeverShowsIsAskedForOnceMoreInANewView) {
    view.SetUnansweredLimitMs(1500);
    view.Navigate(Url("one"));
    ASSERT_TRUE(WaitForText(TestEngine::NumbersOn(1, 0)[0]));
    const qint64 pid = view.View()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    view.Navigate(Url("two"));
    const bool shown = WaitForText(TestEngine::NumbersOn(2, 0)[0]);
    ::kill(static_cast<pid_t>(pid), SIGCONT);
    ASSERT_TRUE(shown);
    EXPECT_EQ(view.ViewsReplaced(), 1);
    const std::vector<std::string> requests = engine.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=two&pn=0&cl=3"),
              2);
}

// A 401 asks for a user name and password: the view refuses at once, shows
// the answer, and requests the page once.
TEST_F(WebViewPageTest, ACredentialRequestIsRefusedAndThePageRequestedOnce) {
    view.Navigate(Hostile("locked", TestEngine::BadAnswer::Unauthorized));
    ASSERT_TRUE(WaitForText("401 Authorization Required"));
    Settle(1000);
    EXPECT_EQ(engine.Requests().size(), 1U);
}

// A renderer that stops answering (a script looping for ever) or dies is
// noticed, and the next page gets a new view whose text is read again.
TEST_F(WebViewPageTest, ARendererThatHangsOrDiesIsReplacedAtTheNextPage) {
    view.SetUnansweredLimitMs(1500);
    const std::string hang = Hostile("hang", TestEngine::BadAnswer::HangsRenderer);
    const std::string hangNumber = TestEngine::NumbersOn(3, 0)[0];
    for (const char* how : {"hangs", "dies"}) {
        SCOPED_TRACE(how);
        view.Navigate(hang);
        ASSERT_TRUE(WaitForText(hangNumber));
        EXPECT_FALSE(view.Unresponsive());
        if (std::string(how) == "hangs") {
            view.AllowPageScripts(OnEngine());  // the page's loop starts half a second after its load
        } else {
            const qint64 pid = view.View()->page()->renderProcessPid();
            ASSERT_GT(pid, 0);
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        ASSERT_TRUE(WaitFor([this] { return view.Unresponsive(); }, kPageMs));
        const QPointer<QWebEngineView> given = view.View();
        view.Navigate(Url("one", 10));
        EXPECT_TRUE(given.isNull());
        EXPECT_FALSE(view.Unresponsive());
        EXPECT_FALSE(view.Snapshot().Current);
        ASSERT_TRUE(WaitForText(TestEngine::NumbersOn(1, 10)[0]));
    }
}

}  // namespace
}  // namespace tavrisk::qt
