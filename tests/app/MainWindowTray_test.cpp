#include "app/DesktopShell.h"
#include "app/MainWindow.h"
#include "qt/Texts.h"
#include "app/MainWindowTray.h"
#include "app/SearchSession.h"
#include "app/about/AboutBox.h"

#include <QAction>
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrisk::app {
namespace {

using test::Later;

// A main window with its tray, on a desktop whose notification area is there
// or not as the test says, and whose shell only records what it was asked to open.
class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNotificationAreaProbe([this] { return trayAvailable; });
        SetShellOpener([this](const QUrl& url) { opened.push_back(url.toString()); });
        form = std::make_unique<TForm1>();
        form->SetUpTray();
        form->show();
        Settle();
    }
    void TearDown() override {
        form.reset();
        SetNotificationAreaProbe({});
        SetShellOpener({});
    }

    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void Minimise() {
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        Settle();
    }

    void LeftClickOnIcon() {
        emit form->antTaskbarIcon1->activated(QSystemTrayIcon::Trigger);
        Settle();
    }

    // The state of this part as one line: window shown or hidden, minimised,
    // and which of the two menu items is enabled.
    [[nodiscard]] std::string State() const {
        std::string state = form->isVisible() ? "shown" : "hidden";
        if (form->isMinimized()) {
            state += " minimised";
        }
        if (form->windowState().testFlag(Qt::WindowMaximized)) {
            state += " maximised";
        }
        state += form->N17->isEnabled() ? " N17" : "";
        state += form->N18->isEnabled() ? " N18" : "";
        return state;
    }

    bool trayAvailable = true;
    std::vector<QString> opened;
    std::unique_ptr<TForm1> form;
};

TEST_F(TrayTest, IconAndMenuAtStart) {
    EXPECT_EQ(form->antTaskbarIcon1->toolTip(), QStringLiteral("『Tavrisk』 V2.9"));
    EXPECT_FALSE(form->antTaskbarIcon1->icon().isNull());
    EXPECT_TRUE(form->antTaskbarIcon1->isVisible());
    EXPECT_EQ(form->antTaskbarIcon1->contextMenu(), form->PopupMenu1);

    struct Item {
        QAction* action;
        QString caption;
        bool enabled;
    };
    const std::vector<Item> expected = {
        {form->N17, QStringLiteral("显示主程序(&S)"), false}, {form->N18, QStringLiteral("最小化显示(&M)"), true},
        {form->N19, QStringLiteral("与我们联系(&L)"), true},  {form->N20, QStringLiteral("访问Ostrel主页(&V)"), true},
        {form->N21, QStringLiteral("关于本软件(&A)"), true},  {form->N22, QString(), true},
        {form->N23, QStringLiteral("退 出(&Exit)"), true},
    };
    const QList<QAction*> actions = form->PopupMenu1->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[static_cast<qsizetype>(i)], expected[i].action);
        EXPECT_EQ(expected[i].action->isSeparator(), i == 5);
        if (i != 5) {
            EXPECT_EQ(expected[i].action->text(), expected[i].caption);
        }
        EXPECT_EQ(expected[i].action->isEnabled(), expected[i].enabled);
    }
    EXPECT_EQ(State(), "shown N18");
}

TEST_F(TrayTest, IconFollowsTheWindowIcon) {
    QPixmap picture(32, 32);
    picture.fill(Qt::green);
    const QIcon icon(picture);
    form->setWindowIcon(icon);
    EXPECT_EQ(form->antTaskbarIcon1->icon().cacheKey(), icon.cacheKey());
}

TEST_F(TrayTest, SetUpTwiceKeepsOneIcon) {
    QSystemTrayIcon* icon = form->antTaskbarIcon1;
    form->SetUpTray();
    EXPECT_EQ(form->antTaskbarIcon1, icon);
    EXPECT_EQ(form->findChildren<QSystemTrayIcon*>().size(), 1);
}

// Every way between the two states, step by step, with the state after each step.
TEST_F(TrayTest, TransitionsKeepExactlyOneItemEnabled) {
    struct Step {
        const char* action;
        const char* state;
    };
    const std::vector<std::vector<Step>> paths = {
        {{"menu N18", "hidden N17"}, {"menu N17", "shown N18"}},
        {{"menu N18", "hidden N17"}, {"icon click", "shown N18"}},
        {{"minimise", "hidden minimised N17"}, {"icon click", "shown N18"}},
        {{"minimise", "hidden minimised N17"}, {"menu N17", "shown N18"}},
        // A click on the icon while the window is shown changes nothing.
        {{"icon click", "shown N18"}, {"menu N17", "shown N18"}},
        // A disabled item does nothing; a double click brings the window back once.
        {{"menu N18", "hidden N17"},
         {"menu N18", "hidden N17"},
         {"icon click", "shown N18"},
         {"icon click", "shown N18"}},
        {{"minimise", "hidden minimised N17"},
         {"menu N18", "hidden minimised N17"},
         {"menu N17", "shown N18"},
         {"menu N18", "hidden N17"},
         {"icon click", "shown N18"}},
    };
    for (std::size_t p = 0; p < paths.size(); ++p) {
        SCOPED_TRACE("path " + std::to_string(p));
        TearDown();
        SetUp();
        for (const Step& step : paths[p]) {
            const std::string action = step.action;
            if (action == "menu N17") {
                form->N17->trigger();
            } else if (action == "menu N18") {
                form->N18->trigger();
            } else if (action == "icon click") {
                LeftClickOnIcon();
            } else {
                Minimise();
            }
            Settle();
            EXPECT_EQ(State(), step.state) << "after " << action;
        }
    }
}

TEST_F(TrayTest, WindowComesBackAsItWas) {
    form->setGeometry(40, 30, 500, 400);
    Settle();
    form->N18->trigger();
    form->N17->trigger();
    EXPECT_EQ(form->geometry().size(), QSize(500, 400));

    form->showMaximized();
    Settle();
    form->N18->trigger();
    EXPECT_EQ(State(), "hidden maximised N17");
    LeftClickOnIcon();
    EXPECT_EQ(State(), "shown maximised N18");

    // Minimised from maximised, by the title bar: it comes back maximised.
    Minimise();
    EXPECT_EQ(form->isVisible(), false);
    LeftClickOnIcon();
    EXPECT_EQ(State(), "shown maximised N18");
}

TEST_F(TrayTest, WithoutNotificationAreaMinimisingStaysAMinimise) {
    trayAvailable = false;
    Minimise();
    EXPECT_EQ(State(), "shown minimised N18");
    form->N18Click();
    Settle();
    EXPECT_EQ(State(), "shown minimised N18");
}

// A notification area is there, but our icon is not shown in it with a
// picture (its picture could not be drawn, or it is hidden): hiding the
// window would leave nothing to click to bring it back.
TEST_F(TrayTest, WithoutOurIconShownMinimisingStaysAMinimise) {
    const std::vector<std::pair<const char*, std::function<void(QSystemTrayIcon*)>>> cases = {
        {"no picture", [](QSystemTrayIcon* icon) { icon->setIcon(QIcon()); }},
        {"icon hidden", [](QSystemTrayIcon* icon) { icon->hide(); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        spoil(form->antTaskbarIcon1);
        Minimise();
        EXPECT_EQ(State(), "shown minimised N18");
        form->N18Click();
        Settle();
        EXPECT_EQ(State(), "shown minimised N18");
    }
}

TEST_F(TrayTest, TrayGoingAwayBringsTheHiddenWindowBack) {
    form->N18->trigger();
    ASSERT_EQ(State(), "hidden N17");
    form->TrayWatcher->CheckTrayStillThere();
    EXPECT_EQ(State(), "hidden N17");
    trayAvailable = false;
    form->TrayWatcher->CheckTrayStillThere();
    EXPECT_EQ(State(), "shown N18");
}

// A run stopped for the engine's verification while the window is away (in
// the tray, minimised with or without a tray, maximised before): the window
// comes back as it was, before the box, and the tray icon's tip says why.
TEST_F(TrayTest, AVerificationStopBringsTheWindowBack) {
    struct Away {
        const char* how;
        bool tray;
        bool maximised;
        const char* before;
        const char* after;
    };
    const Away cases[] = {
        {"tray menu", true, false, "hidden N17", "shown N18"},
        {"minimised to the tray", true, false, "hidden minimised N17", "shown N18"},
        {"minimised from maximised", true, true, "hidden minimised maximised N17", "shown maximised N18"},
        {"minimised, no tray", false, false, "shown minimised N18", "shown N18"},
        {"shown", true, false, "shown N18", "shown N18"},
    };
    for (const Away& c : cases) {
        SCOPED_TRACE(c.how);
        trayAvailable = c.tray;
        form = std::make_unique<TForm1>();
        form->show();
        Settle();
        if (c.maximised) {
            form->showMaximized();
            Settle();
        }
        if (std::string(c.how) == "tray menu") {
            form->N18->trigger();
        } else if (std::string(c.how) != "shown") {
            Minimise();
        }
        Settle();
        ASSERT_EQ(State(), c.before);
        form->Session().RunEnded(RunEnd::Verification);
        Settle();
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(form->antTaskbarIcon1->toolTip(), QStringLiteral("『Tavrisk』 V2.9\n搜索引擎要求验证，搜索已中断！"));
        form->ForgetVerification();
        EXPECT_EQ(form->antTaskbarIcon1->toolTip(), QStringLiteral("『Tavrisk』 V2.9"));
    }
}

TEST_F(TrayTest, TimersGoOnWhileHidden) {
    QTimer tick(form.get());
    tick.start(1000);
    Minimise();
    EXPECT_EQ(State(), "hidden minimised N17");
    EXPECT_TRUE(tick.isActive());
    LeftClickOnIcon();
    EXPECT_TRUE(tick.isActive());
}

TEST_F(TrayTest, MakerLinksGoToTheShell) {
    form->N19->trigger();
    form->N20->trigger();
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("mailto:support@tavrisk.example"),
                                            QStringLiteral("http://www.tavrisk.example/")}));
}

// Answers the close confirmation by accepting or refusing the close event,
// whatever box the window shows for it.
class CloseAnswer : public QObject {
public:
    explicit CloseAnswer(bool yes) : yes_(yes) {}
    int asked = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Close) {
            return false;
        }
        ++asked;
        event->setAccepted(yes_);
        return true;
    }

private:
    bool yes_;
};

TEST_F(TrayTest, ExitAnsweredNoLeavesEitherStateAsItWas) {
    CloseAnswer no(false);
    form->installEventFilter(&no);
    form->N23->trigger();
    Settle();
    EXPECT_EQ(no.asked, 1);
    EXPECT_EQ(State(), "shown N18");

    form->N18->trigger();
    form->N23->trigger();
    Settle();
    EXPECT_EQ(no.asked, 2);
    EXPECT_EQ(State(), "hidden N17");
    EXPECT_TRUE(form->antTaskbarIcon1->isVisible());
}

TEST_F(TrayTest, ExitAnsweredYesEndsTheProgramFromEitherState) {
    CloseAnswer yes(true);
    for (bool hiddenFirst : {false, true}) {
        SCOPED_TRACE(hiddenFirst ? "hidden" : "shown");
        TearDown();
        SetUp();
        form->installEventFilter(&yes);
        if (hiddenFirst) {
            form->N18->trigger();
        }
        Later([&] { form->N23->trigger(); });
        // Ends the loop with another code should the program not end (a hang guard, not a timing check).
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        QObject::connect(&hangGuard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hangGuard.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the program did not end; the guard ended its loop";
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_EQ(yes.asked, 2);
}

TEST_F(TrayTest, AboutWhileHiddenKeepsTheWindowHidden) {
    form->N18->trigger();
    bool shownOnTop = false;
    const auto shown = test::CatchModalBox(
        [&] { form->N21->trigger(); },
        [&](QWidget* /*modal*/) {
            shownOnTop = form->Form2->isVisible() && form->Form2->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            form->Form2->OKButton->click();
        });
    Settle();
    EXPECT_TRUE(shown.has_value()) << "the about box was not shown modally";
    EXPECT_TRUE(shownOnTop);
    EXPECT_FALSE(form->Form2->isVisible());
    EXPECT_EQ(State(), "hidden N17");
}

}  // namespace
}  // namespace tavrisk::app
