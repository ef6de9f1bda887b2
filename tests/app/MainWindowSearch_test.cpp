// The window's search commands: the boxes they show, what they leave
// unchanged when a start ends early, and one whole run with the real web view
// against the local test engine (it takes the seconds a real run takes).
#include "app/MainWindow.h"
#include "app/NumberListModel.h"
#include "app/SearchSession.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"
#include "app/WindowFrame.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"

#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlatformSurfaceEvent>
#include <QDir>
#include <QTableView>
#include <QWebEngineView>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrisk::app {
namespace {

using app::test::ScriptedBoxes;
using tavrisk::test::G;
using tavrisk::test::TestEngine;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// This computer as the connectivity check sees it: one name, one address.
class OneAddress : public HostResolver {
public:
    std::string address = "10.0.0.5";
    bool HostName(char* buffer, std::size_t size) override {
        std::strncpy(buffer, "desk", size);
        return true;
    }
    std::vector<in_addr> LookUp(const char* /*name*/) override {
        in_addr a{};
        inet_pton(AF_INET, address.c_str(), &a);
        return {a};
    }
    std::vector<InterfaceAddress> interfaces;
    std::vector<InterfaceAddress> Interfaces() override { return interfaces; }
};

class MainWindowSearchTest : public ::testing::Test {
protected:
    // With virtualTime the run's step timer runs on the test's clock: a tick
    // comes only when the test moves the clock.
    explicit MainWindowSearchTest(bool virtualTime = false) {
        if (virtualTime) {
            form.RunClock = &clock;
        }
        form.Places = PortablePlaces(dir.Path() + "/");
        form.SettingsFileName = "tavrisk.ini";
        // A web profile of the test's own, kept in memory: the web engine
        // opens one profile folder per process well, not one per test.
        form.PrivateWeb = true;
        form.Session().Resolver = &resolver;
    }

    QString Panel(int index) const { return form.StatusBar1->PanelText(index); }
    // The window's keyword list, searched on the engine.
    void UseEngine(const TestEngine& engine, const std::vector<std::string>& keywords) {
        form.KeywordList.Clear();
        for (const std::string& keyword : keywords) {
            form.KeywordList.Add(keyword);
        }
        form.SearchHost = engine.Host();
    }
    // Handles events until the run has ended, its own way; the limit only
    // guards against a hang (pages load in the seconds a real run takes).
    void WaitForTheEnd() {
        ASSERT_TRUE(tavrisk::test::WaitFor([this] { return !form.Session().Timer1.Enabled(); }, 60000))
            << "the run did not end; status: " << Panel(6).toStdString();
    }
    // Runs from the keyword given, a page a second and three pages a
    // keyword, until the run ends.
    void RunToTheEnd(const QString& start) {
        form.SpinEdit1->SetValue(1);
        form.SpinEdit2->SetValue(3);
        boxes.inputs.push_back(start);
        form.N2Click();
        WaitForTheEnd();
    }
    std::vector<std::string> ListedNumbers() const {
        std::vector<std::string> numbers;
        const QAbstractItemModel* model = form.ListView1->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            numbers.push_back(qt::Gbk(model->index(row, 0).data().toString()));
        }
        return numbers;
    }

    tavrisk::test::TempDir dir;
    tavrisk::test::VirtualClock clock;  // outlives the window's timer
    TForm1 form;
    OneAddress resolver;
    ScriptedBoxes boxes;
    BoxesOverride useBoxes{boxes};
};

TEST_F(MainWindowSearchTest, OffLineShowsTheInformationBox) {
    resolver.address = "127.0.0.1";
    const QString before = Panel(6);
    form.N2Click();
    ASSERT_EQ(boxes.asked.size(), 1U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("information"));
    EXPECT_EQ(boxes.asked[0].text, QStringLiteral("您还没有连接到网上！"));
    EXPECT_EQ(Panel(6), before);
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
}

TEST_F(MainWindowSearchTest, AHostNameOnLoopbackSearchesWhileAnInterfaceIsOnLine) {
    resolver.address = "127.0.0.1";
    InterfaceAddress eth0{};
    inet_pton(AF_INET, "192.0.2.2", &eth0.Address);
    eth0.Up = true;
    resolver.interfaces = {eth0};
    form.KeywordList.Add("a");
    boxes.inputs.push_back(std::nullopt);
    form.N2Click();
    ASSERT_EQ(boxes.asked.size(), 1U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("input"));
}

TEST_F(MainWindowSearchTest, AnEmptyListGoesToTheStandardErrorBox) {
    form.N2Click();
    ASSERT_EQ(boxes.asked.size(), 1U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.asked[0].text, QStringLiteral("请先导入关键字列表文件."));
}

TEST_F(MainWindowSearchTest, ThePromptAndAnEntryThatIsNotANumber) {
    form.KeywordList.Add("a");
    form.KeywordList.Add("b");
    form.NextKeywordIndex = 1;
    form.ListModel->Append("0571-1234567");
    boxes.inputs.push_back(QStringLiteral("abc"));
    form.N2Click();
    ASSERT_EQ(boxes.asked.size(), 2U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("input"));
    EXPECT_EQ(boxes.asked[0].title, QStringLiteral("搜索参数设置"));
    EXPECT_EQ(boxes.asked[0].text, QStringLiteral("请输入关键字搜索断点位置        "));
    EXPECT_EQ(boxes.asked[0].proposed, QStringLiteral("1"));
    EXPECT_EQ(boxes.asked[1].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.asked[1].text, QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(form.NextKeywordIndex, 1);
    EXPECT_EQ(form.ListModel->Count(), 1U);
    EXPECT_FALSE(form.Session().Timer1.Enabled());
}

TEST_F(MainWindowSearchTest, CancellingThePromptChangesNothing) {
    form.KeywordList.Add("a");
    boxes.inputs.push_back(std::nullopt);
    form.N2Click();
    EXPECT_FALSE(form.Session().Timer1.Enabled());
    EXPECT_EQ(form.Session().WebBrowser1.View(), nullptr);
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
}

TEST_F(MainWindowSearchTest, BeyondTheEndShowsThePlainBoxAndStartsAtTheFirstKeyword) {
    form.KeywordList.Add("a");
    form.KeywordList.Add("b");
    form.Session().Run.StopRequested = true;
    boxes.inputs.push_back(QStringLiteral("2"));
    form.N2Click();
    ASSERT_EQ(boxes.asked.size(), 2U);
    EXPECT_EQ(boxes.asked[1].kind, QStringLiteral("plain"));
    EXPECT_EQ(boxes.asked[1].text, QStringLiteral("搜索断点位置超过关键字文件行数！"));
    EXPECT_EQ(Panel(3), QStringLiteral("1"));
    EXPECT_EQ(Panel(5), QStringLiteral("0"));
    EXPECT_EQ(Panel(6), QStringLiteral("启动搜索请稍候..."));
    EXPECT_FALSE(form.SpeedButton2->isEnabled());
    EXPECT_TRUE(form.SpeedButton3->isEnabled());
    EXPECT_FALSE(form.SpeedButton4->isEnabled());
    EXPECT_TRUE(form.Session().Timer1.Enabled());
    // Stop before any page was read: the buttons come back at once.
    form.N3Click();
    EXPECT_EQ(Panel(6), QStringLiteral("终止搜索..."));
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
    EXPECT_TRUE(form.SpeedButton4->isEnabled());
}

// A journal that cannot be written is noted in the run's status panel, once
// a run, with the reason in the panel's tip: no box, so the ticks and the
// finish (its message and the progress write) go on as before.
TEST_F(MainWindowSearchTest, AJournalThatCannotBeWrittenIsNotedWithoutABoxAndTheRunGoesOn) {
    TestEngine engine;
    engine.AddKeyword("a", 1);
    engine.AddKeyword("b", 1);
    UseEngine(engine, {"a", "b"});
    tavrisk::test::WriteFile(dir.File("results"), "a file where the folder should be");
    SearchSession& session = form.Session();
    const QString mark = SearchSession::JournalFailureMark();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        boxes.inputs.push_back(QStringLiteral("0"));
        form.N2Click();
        ASSERT_TRUE(session.Timer1.Enabled());
        EXPECT_EQ(Panel(6), QStringLiteral("启动搜索请稍候..."));  // a new run starts without the mark
        session.AppendResult("0571-1234567", {});
        session.AppendResult("0571-7654321", {});
        QCoreApplication::processEvents();
        EXPECT_EQ(Panel(6), QStringLiteral("启动搜索请稍候...") + mark);
        EXPECT_TRUE(form.StatusBar1->Panel(6)->toolTip().contains(QString::fromStdString(dir.File("results"))));
        EXPECT_EQ(form.ListModel->Count(), 2U);

        form.Timer1Timer();  // first keyword's only page, then the second keyword
        EXPECT_EQ(Panel(6), QStringLiteral("正在搜索...") + mark);
        EXPECT_TRUE(session.Timer1.Enabled());
        form.Timer1Timer();  // the last page: the run finishes
        QCoreApplication::processEvents();
        // Ticked at once, before either page could show: the end says so.
        EXPECT_EQ(Panel(6), qt::Qs(PagesUnreadText(2)) + mark);
        EXPECT_FALSE(session.Timer1.Enabled());
        EXPECT_TRUE(form.SpeedButton2->isEnabled());
        EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=1\r\n"));
        // Only the start prompt was a box.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(boxes.asked.size(), static_cast<std::size_t>(run));
        EXPECT_EQ(boxes.asked.back().kind, QStringLiteral("input"));
    }
    // A run whose journal works shows its messages plain again.
    std::remove(dir.File("results").c_str());
    boxes.inputs.push_back(QStringLiteral("0"));
    form.N2Click();
    session.AppendResult("0571-1111111", {});
    EXPECT_EQ(Panel(6), QStringLiteral("启动搜索请稍候..."));
    EXPECT_TRUE(form.StatusBar1->Panel(6)->toolTip().isEmpty());
    form.N3Click();
}

// Pasted "0x10" is 16 seconds for the run's ticks, its auto-save count and
// the settings file alike.
TEST_F(MainWindowSearchTest, TheIntervalFieldReadsTheSameForTheRunAndTheSettingsFile) {
    TestEngine engine;
    engine.AddKeyword("a", 1);
    engine.AddKeyword("b", 1);
    UseEngine(engine, {"a", "b"});
    QApplication::clipboard()->setText(QStringLiteral("0x10"));
    form.SpinEdit1->SetText(QString());
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(form.SpinEdit1, &paste);
    ASSERT_EQ(form.SpinEdit1->Text(), QStringLiteral("0x10"));

    boxes.inputs.push_back(QStringLiteral("0"));
    form.N2Click();
    form.Timer1Timer();
    EXPECT_EQ(form.Session().Timer1.Interval(), 16000);
    EXPECT_EQ(form.Session().Run.ElapsedSeconds, 16);
    form.N3Click();
    form.Button2Click();
    EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("speed=16\r\n"));
}

TEST_F(MainWindowSearchTest, StopWithNoRun) {
    form.N3Click();
    EXPECT_EQ(Panel(6), QStringLiteral("终止搜索..."));
    EXPECT_TRUE(form.Session().Run.StopRequested);
    EXPECT_FALSE(form.Session().Timer1.Enabled());
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
}

// Counts the times a window's native window is destroyed.
class NativeWindowWatch : public QObject {
public:
    explicit NativeWindowWatch(QWindow* window) { window->installEventFilter(this); }
    int destroyed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            ++destroyed;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The web view draws through OpenGL, and Qt makes a shown window anew when
// the first child that draws so comes into it; a Wayland compositor takes
// the new one for another window and puts it somewhere else. The window the
// user sees stays where it is when the first search brings the view: on
// Wayland it is not made anew; where the program places its windows (X11)
// Qt puts one made anew back in its place.
TEST_F(MainWindowSearchTest, TheFirstSearchKeepsTheWindowAsItStands) {
    TestEngine engine;
    engine.AddKeyword("FAX machine", 1);
    UseEngine(engine, {"FAX machine"});
    form.show();
    ASSERT_TRUE(tavrisk::test::WaitFor([this] { return form.windowHandle() != nullptr && form.isVisible(); }));
    QWindow* const shown = form.windowHandle();
    const NativeWindowWatch watch(shown);
    const QRect place = form.geometry();
    form.SpinEdit1->SetValue(1);
    boxes.inputs.push_back(QStringLiteral("0"));
    form.N2Click();
    SearchSession& session = form.Session();
    ASSERT_NE(session.WebBrowser1.View(), nullptr);
    ASSERT_TRUE(tavrisk::test::WaitFor([&] { return session.WebBrowser1.LoadsSucceeded() > 0; }, 30000));
    form.N3Click();
    WaitForTheEnd();
    EXPECT_TRUE(form.isVisible());
    if (PlacesOwnWindows()) {
        EXPECT_EQ(form.geometry(), place);
    } else {
        EXPECT_EQ(form.windowHandle(), shown);
        EXPECT_EQ(watch.destroyed, 0);
    }
}

TEST_F(MainWindowSearchTest, AWholeRunWithTheWebView) {
    TestEngine engine;
    engine.AddKeyword(G("广州 服装 传真："), 5);  // more pages than the limit
    engine.AddKeyword("FAX machine", 1);          // no next-page link
    engine.AddKeyword(G("上海 电机"), 2);
    UseEngine(engine, {G("广州 服装 传真："), "FAX machine", G(" 上海 电机")});
    form.SpinEdit1->SetValue(1);
    form.SpinEdit2->SetValue(3);
    form.CheckBox1->setChecked(false);
    form.CheckBox2->setChecked(false);
    SearchSession& session = form.Session();
    boxes.inputs.push_back(QStringLiteral("0"));
    form.N2Click();
    ASSERT_TRUE(session.Timer1.Enabled());
    ASSERT_NE(session.WebBrowser1.View(), nullptr);
    // The web view sits in the web view area.
    EXPECT_TRUE(form.Panel11->isAncestorOf(session.WebBrowser1.View()));

    WaitForTheEnd();
    ASSERT_EQ(Panel(6), QStringLiteral("搜索已经结束！"));

    const std::string path = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=";
    const std::string word1 = path + "%B9%E3%D6%DD+%B7%FE%D7%B0+%B4%AB%D5%E6%A3%BA&pn=";
    const std::string word2 = path + "FAX+machine&pn=";
    const std::string word3 = path + "%C9%CF%BA%A3+%B5%E7%BB%FA&pn=";
    EXPECT_THAT(engine.Requests(), ElementsAreArray({word1 + "0&cl=3", word1 + "10&cl=3", word1 + "20&cl=3",
                                                     word2 + "0&cl=3", word3 + "0&cl=3", word3 + "10&cl=3"}));
    // Each page carries the engine's <noscript> refresh; none is followed.
    EXPECT_THAT(engine.NoScriptRequests(), ::testing::IsEmpty());
    std::vector<std::string> expected;
    for (const auto& [keyword, pn] :
         std::vector<std::pair<int, int>>{{1, 0}, {1, 10}, {1, 20}, {2, 0}, {3, 0}, {3, 10}}) {
        for (const std::string& number : TestEngine::NumbersOn(keyword, pn)) {
            expected.push_back(number);
        }
    }
    EXPECT_EQ(ListedNumbers(), expected);
    // Each number knows the page it came from.
    const NumberSource& last = form.ListModel->Source(expected.size() - 1);
    EXPECT_EQ(last.keyword, G(" 上海 电机"));
    EXPECT_EQ(last.pageOffset, 10);
    EXPECT_EQ(last.pageUrl, "http://" + engine.Host() + word3 + "10&cl=3");
    EXPECT_NE(last.foundAt, 0);
    // The run's journal holds the same numbers, as a number file.
    const QStringList journals = QDir(QString::fromStdString(dir.File("results"))).entryList(QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    std::string journalText;
    for (const std::string& number : expected) {
        journalText += number + "\r\n";
    }
    EXPECT_EQ(tavrisk::test::ReadFile(dir.File("results/" + journals[0].toStdString())), journalText);
    EXPECT_EQ(Panel(3), QStringLiteral("3"));
    EXPECT_EQ(Panel(5), QStringLiteral("12"));
    EXPECT_FALSE(session.Timer1.Enabled());
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
    EXPECT_TRUE(form.SpeedButton4->isEnabled());
    // The finish wrote the progress: three keywords taken.
    EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=2\r\n"));
    EXPECT_EQ(form.NextKeywordIndex, 3);
}

TEST_F(MainWindowSearchTest, TheEnginesVerificationPageEndsTheRunInItsPlace) {
    TestEngine engine;
    engine.AddKeyword("a", 3);
    engine.AddKeyword("b", 3);
    engine.RequireVerificationAfter(0);
    UseEngine(engine, {"a", "b"});
    RunToTheEnd(QStringLiteral("1"));
    EXPECT_EQ(Panel(6), QStringLiteral("搜索引擎要求验证，搜索已中断！"));
    ASSERT_EQ(boxes.asked.size(), 2U);
    EXPECT_EQ(boxes.asked[1].kind, QStringLiteral("information"));
    EXPECT_TRUE(boxes.asked[1].text.startsWith(QStringLiteral("搜索引擎要求完成安全验证")));
    EXPECT_EQ(engine.Requests().size(), 1U);
    EXPECT_EQ(form.ListModel->Count(), 0U);
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
    EXPECT_TRUE(form.SpeedButton3->isEnabled());  // to give up going on after the verification
    // The page stays shown for the user to complete.
    EXPECT_TRUE(form.Session().WebBrowser1.View()->url().path().contains(QStringLiteral("wappass")));
    // The progress keeps the interrupted keyword, and so does the next prompt.
    EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=1\r\n"));
    EXPECT_EQ(form.NextKeywordIndex, 1);
}

// The verification page answered with HTTP 200 at the query's own address,
// and the drawn puzzle's text, after a first result page of today's form.
TEST_F(MainWindowSearchTest, TodaysVerificationPagesEndTheRunInItsPlace) {
    for (const auto form_ : {TestEngine::VerificationForm::Page200, TestEngine::VerificationForm::DrawnPuzzle}) {
        SCOPED_TRACE(form_ == TestEngine::VerificationForm::Page200 ? "HTTP 200 page" : "drawn puzzle");
        TestEngine engine;
        engine.AddKeyword("a", 3);
        engine.ServeForm("a", TestEngine::PageForm::Link2026Fresh);
        engine.RequireVerificationAfter(1);
        engine.SetVerificationForm(form_);
        boxes.asked.clear();
        UseEngine(engine, {"a", "b"});
        RunToTheEnd(QStringLiteral("0"));
        EXPECT_EQ(Panel(6), QStringLiteral("搜索引擎要求验证，搜索已中断！"));
        ASSERT_EQ(boxes.asked.size(), 2U);
        EXPECT_EQ(boxes.asked[1].kind, QStringLiteral("information"));
        // The first page, the verification page and, at most, that page once
        // more: shown again with its scripts on, for the user to complete.
        const std::vector<std::string> requests = engine.Requests();
        ASSERT_GE(requests.size(), 2U);
        EXPECT_LE(requests.size(), 3U);
        for (std::size_t i = 2; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i], requests[1]);
        }
        EXPECT_EQ(form.ListModel->Count(), 2U);  // the first page was harvested
        EXPECT_TRUE(form.SpeedButton2->isEnabled());
        // Shown at the query's own address, for the user to complete.
        EXPECT_TRUE(form.Session().WebBrowser1.View()->url().query().contains(QStringLiteral("pn=10")));
        EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=0\r\n"));
        EXPECT_EQ(form.NextKeywordIndex, 0);
    }
}

// A result page whose script opens alert, confirm and prompt boxes: no box
// comes up over the window, the run reads the page and goes on to the next
// keyword, and the progress counts both. A dialog of a page shown with its
// scripts on (the verification page left to the user) is answered unseen and
// told in panel 6.
TEST_F(MainWindowSearchTest, APagesDialogBoxesNeitherShowNorEndTheRun) {
    TestEngine engine;
    engine.AddKeyword("dialogs", 1);
    engine.AnswerBadly("dialogs", TestEngine::BadAnswer::Dialogs);
    engine.AddKeyword("good", 1);
    UseEngine(engine, {"dialogs", "good"});
    // The program's own boxes are scripted here: a real modal window is the
    // page's, and is closed at once.
    const test::ModalWindows pageBoxes;
    RunToTheEnd(QStringLiteral("0"));
    EXPECT_TRUE(pageBoxes.shown.empty());
    ASSERT_EQ(Panel(6), QStringLiteral("搜索已经结束！"));
    std::vector<std::string> expected = TestEngine::NumbersOn(1, 0);
    for (const std::string& number : TestEngine::NumbersOn(2, 0)) {
        expected.push_back(number);
    }
    EXPECT_EQ(ListedNumbers(), expected);
    EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=1\r\n"));

    qt::WebViewPage& view = form.Session().WebBrowser1;
    const std::string url = "http://" + engine.Host() + "/baidu?word=dialogs&pn=0";
    view.Navigate(url);
    // Handles events until the view shows the title.
    const auto shows = [&](const std::string& title) {
        return tavrisk::test::WaitFor([&] { return view.Snapshot().Current && view.Snapshot().Title == title; }, 30000);
    };
    EXPECT_TRUE(shows("dialogs"));
    view.AllowPageScripts([](const std::string& /*location*/) { return true; });
    EXPECT_TRUE(shows("after dialogs"));
    EXPECT_TRUE(pageBoxes.shown.empty());
    EXPECT_EQ(view.Snapshot().Title, "after dialogs");
    EXPECT_EQ(Panel(6), QStringLiteral("网页要求弹出的对话框已被自动关闭"));
}

// The run's ticks on the test's clock: the test moves it once the page a
// tick is to read is shown, so no tick comes early on a loaded machine.
class MainWindowSearchOnTheTestsClockTest : public MainWindowSearchTest {
protected:
    MainWindowSearchOnTheTestsClockTest() : MainWindowSearchTest(true) {}

    qt::WebViewPage& View() { return form.Session().WebBrowser1; }
    // Handles events until the view shows the page the run asked for last,
    // loaded, then lets the run's next tick come.
    void TickOnceShown() {
        ASSERT_TRUE(tavrisk::test::WaitFor(
            [this] { return View().Snapshot().Current && View().Outcome() != qt::WebViewPage::LoadOutcome::Pending; },
            30000))
            << "the page asked for did not show; status: " << Panel(6).toStdString();
        ASSERT_TRUE(clock.NextDue().has_value()) << "no tick is due";
        clock.AdvanceTo(*clock.NextDue());
    }
    // The user's own navigation in the view (a verification completed leads
    // it back to a result page).
    void UserOpens(const std::string& url) { View().View()->load(QUrl(QString::fromStdString(url))); }
    // Lets the view's news reach the window; the run must not have gone on.
    void ExpectStillWaiting(const char* where) {
        SCOPED_TRACE(where);
        tavrisk::test::Settle(300);
        EXPECT_TRUE(form.Session().AwaitingVerification());
        EXPECT_FALSE(form.Session().Timer1.Enabled());
        EXPECT_EQ(Panel(6), QStringLiteral("搜索引擎要求验证，搜索已中断！"));
    }
};

// The run stops at the verification page and waits while the view shows it
// again, about:blank, or a result-like page on another host. Once the view
// shows the engine's result page (the user completed the verification), the
// run goes on by itself at the same keyword and page: panel 6 says so, the
// commands are a run's, its first tick comes 8000 ms on and harvests that
// page into the list, which keeps the numbers found before. Stop ends it.
TEST_F(MainWindowSearchOnTheTestsClockTest, AfterTheVerificationTheRunGoesOnByItself) {
    TestEngine engine;
    engine.AddKeyword("a", 1);
    engine.AddKeyword("b", 3);
    engine.RequireVerificationAfter(2);  // a pn 0 and b pn 0 answered, then b pn 10 asks to verify
    engine.LiftVerificationAfter(3);     // the user's own request for it gets the results
    UseEngine(engine, {"a", "b"});
    form.SpinEdit1->SetValue(5);
    form.SpinEdit2->SetValue(3);
    form.CheckBox1->setChecked(false);
    SearchSession& session = form.Session();
    boxes.inputs.push_back(QStringLiteral("0"));
    form.N2Click();
    ASSERT_NO_FATAL_FAILURE(TickOnceShown());  // a pn 0, then b pn 0
    ASSERT_NO_FATAL_FAILURE(TickOnceShown());  // b pn 0, then b pn 10
    ASSERT_NO_FATAL_FAILURE(TickOnceShown());  // the verification page
    ASSERT_EQ(Panel(6), QStringLiteral("搜索引擎要求验证，搜索已中断！"));
    ASSERT_TRUE(session.AwaitingVerification());
    ASSERT_EQ(boxes.asked.size(), 2U);
    EXPECT_TRUE(boxes.asked[1].text.contains(QStringLiteral("搜索将从中断的位置自动继续")));
    // Stop gives the wait up; Search and Import are there as after any stop.
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
    EXPECT_TRUE(form.SpeedButton3->isEnabled());
    EXPECT_TRUE(form.SpeedButton4->isEnabled());
    std::vector<std::string> before = TestEngine::NumbersOn(1, 0);
    for (const std::string& number : TestEngine::NumbersOn(2, 0)) {
        before.push_back(number);
    }
    EXPECT_EQ(ListedNumbers(), before);

    // The verification page, shown again with its scripts on.
    ASSERT_TRUE(tavrisk::test::WaitFor([this] { return View().Snapshot().Current; }, 30000));
    ExpectStillWaiting("the verification page");
    UserOpens("about:blank");
    ASSERT_TRUE(
        tavrisk::test::WaitFor([this] { return View().View()->url() == QUrl(QStringLiteral("about:blank")); }, 30000));
    ExpectStillWaiting("about:blank");
    UserOpens(engine.ElsewhereUrl());
    ASSERT_TRUE(tavrisk::test::WaitFor(
        [this] { return View().Snapshot().Location.find("/elsewhere") != std::string::npos; }, 30000));
    ExpectStillWaiting("a result-like page on another host");
    ASSERT_EQ(engine.Requests().size(), 3U);

    const std::string verifiedAt = "http://" + engine.Host() + engine.Requests()[2];
    UserOpens(verifiedAt);
    ASSERT_TRUE(tavrisk::test::WaitFor([&] { return session.Timer1.Enabled(); }, 30000))
        << "the run did not go on; status: " << Panel(6).toStdString();
    EXPECT_FALSE(session.AwaitingVerification());
    EXPECT_EQ(Panel(6), QStringLiteral("验证已完成，搜索从中断的位置继续..."));
    EXPECT_EQ(Panel(3), QStringLiteral("2"));
    EXPECT_FALSE(form.SpeedButton2->isEnabled());
    EXPECT_TRUE(form.SpeedButton3->isEnabled());
    EXPECT_FALSE(form.SpeedButton4->isEnabled());
    EXPECT_EQ(session.Timer1.Interval(), 8000);
    // The user's request, then the run's own for the same page.
    ASSERT_TRUE(tavrisk::test::WaitFor([&] { return engine.Requests().size() >= 5; }, 30000));
    const std::vector<std::string> requests = engine.Requests();
    ASSERT_EQ(requests.size(), 5U);
    EXPECT_EQ(requests[3], requests[2]);
    EXPECT_EQ(requests[4], requests[2]);

    const std::int64_t goneOn = clock.Now();
    ASSERT_NO_FATAL_FAILURE(TickOnceShown());  // b pn 10, then b pn 20
    EXPECT_EQ(clock.Now(), goneOn + 8000);
    std::vector<std::string> expected = before;
    for (const std::string& number : TestEngine::NumbersOn(2, 10)) {
        expected.push_back(number);
    }
    EXPECT_EQ(ListedNumbers(), expected);
    EXPECT_EQ(form.ListModel->Source(expected.size() - 1).pageOffset, 10);
    EXPECT_EQ(Panel(5), QString::number(expected.size()));

    form.N3Click();
    ASSERT_NO_FATAL_FAILURE(TickOnceShown());  // b pn 20, harvested, and the run ends
    EXPECT_EQ(Panel(6), QStringLiteral("搜索已经结束！"));
    EXPECT_FALSE(session.Timer1.Enabled());
    for (const std::string& number : TestEngine::NumbersOn(2, 20)) {
        expected.push_back(number);
    }
    EXPECT_EQ(ListedNumbers(), expected);
    const std::string path = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=b&pn=";
    EXPECT_EQ(engine.Requests().back(), path + "20&cl=3");
    EXPECT_EQ(engine.Requests().size(), 6U);
    // The journals of the two runs hold every number once, in order.
    QStringList journals = QDir(QString::fromStdString(dir.File("results"))).entryList(QDir::Files, QDir::Name);
    std::string journalText;
    for (const QString& journal : journals) {
        journalText += tavrisk::test::ReadFile(dir.File("results/" + journal.toStdString()));
    }
    std::string expectedText;
    for (const std::string& number : expected) {
        expectedText += number + "\r\n";
    }
    EXPECT_EQ(journalText, expectedText);
    EXPECT_EQ(form.NextKeywordIndex, 2);
    EXPECT_THAT(tavrisk::test::ReadFile(dir.File("tavrisk.ini")), HasSubstr("process=1\r\n"));
}

// While a run waits for the verification, a Stop, a start by hand, an import
// and closing the window each end the wait; a close the user declines does
// not.
TEST_F(MainWindowSearchOnTheTestsClockTest, WhatEndsTheWaitForTheVerification) {
    form.KeywordList.Add("a");
    SearchSession& session = form.Session();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool waits;
    };
    const Case cases[] = {
        {"Stop", [this] { form.N3Click(); }, false},
        {"Search, its prompt cancelled",
         [this] {
             boxes.inputs.push_back(std::nullopt);
             form.N2Click();
         },
         false},
        {"Import, its dialog cancelled",
         [this] {
             boxes.fileNames.push_back(std::nullopt);
             form.SpeedButton4Click();
         },
         false},
        {"closing declined",
         [this] {
             boxes.confirmations.push_back(BoxAnswer::No);
             form.close();
         },
         true},
        {"closing",
         [this] {
             boxes.confirmations.push_back(BoxAnswer::Yes);
             form.close();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.RunEnded(RunEnd::Verification);
        ASSERT_TRUE(session.AwaitingVerification());
        c.act();
        EXPECT_EQ(session.AwaitingVerification(), c.waits);
        session.StopAwaitingVerification();
    }
}

}  // namespace
}  // namespace tavrisk::app
