#include "app/MainWindow.h"
#include "app/NumberListModel.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"
#include "app/Captions.h"
#include "app/CommandKeys.h"
#include "app/WindowFrame.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavrisk::app {
namespace {

using test::ScriptedBoxes;

// A shown main window; the boxes answer from a script.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : override_(boxes_) {
        form_.show();
        QApplication::processEvents();
    }

    void ResizeClient(int width, int height) {
        form_.resize(width, height);
        QApplication::processEvents();
    }

    ScriptedBoxes boxes_;
    BoxesOverride override_;
    TForm1 form_;
};

TEST_F(MainWindowTest, WindowCaptionSizeFontAndIcon) {
    EXPECT_EQ(form_.windowTitle(), WindowCaption());
    EXPECT_EQ(form_.size(), QSize(653, 498));
    EXPECT_FALSE(form_.windowIcon().isNull());
    EXPECT_EQ(form_.font().families().value(0), QStringLiteral("SimSun"));
    EXPECT_EQ(form_.font().pixelSize(), 12);
    EXPECT_EQ(form_.ListView1->font(), form_.font());
    // The status bar keeps the system's font.
    EXPECT_NE(form_.StatusBar1->font().families().value(0), QStringLiteral("SimSun"));
    EXPECT_EQ(form_.focusWidget(), form_.ListView1);
}

// Where the program places its windows the window starts in the middle of
// the screen; on Wayland, where the compositor places it, it asks for no place.
TEST_F(MainWindowTest, TheWindowIsPlacedOnlyWhereThePlatformLetsTheProgramPlaceIt) {
    EXPECT_EQ(form_.testAttribute(Qt::WA_Moved), PlacesOwnWindows());
    if (PlacesOwnWindows()) {
        // Centred, give or take the frame's borders.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize borders = form_.frameGeometry().size() - form_.size();
        EXPECT_LE((form_.frameGeometry().center() - area.center()).manhattanLength(),
                  borders.width() + borders.height() + 2);
    }
}

TEST_F(MainWindowTest, ToolBarHasNineFlatButtonsAtA56PixelPitch) {
    struct Expected {
        QToolButton* button;
        const char16_t* caption;
        const char16_t* hint;
    };
    const Expected buttons[] = {
        {form_.SpeedButton4, u"导入", u"导入关键字列表"}, {form_.SpeedButton2, u"搜索", u"开始传真搜索"},
        {form_.SpeedButton3, u"终止", u"终止传真搜索"},   {form_.SpeedButton5, u"保存", u"保存搜索结果"},
        {form_.SpeedButton8, u"进程", u"保存搜索进程"},   {form_.SpeedButton1, u"合并", u"合并号码列表"},
        {form_.SpeedButton6, u"创建", u"创建关键词"},     {form_.SpeedButton9, u"关于", u"关于本软件"},
        {form_.SpeedButton10, u"退出", u"退出软件系统"},
    };
    EXPECT_EQ(form_.CoolBar1->geometry(), QRect(0, 0, 653, 30));
    int left = 2;
    for (const Expected& e : buttons) {
        ASSERT_NE(e.button, nullptr);
        SCOPED_TRACE(QString::fromUtf16(e.caption).toStdString());
        EXPECT_EQ(e.button->geometry(), QRect(left, 2, 55, 23));
        EXPECT_EQ(e.button->text(), QString::fromUtf16(e.caption));
        EXPECT_EQ(e.button->toolTip(), QString::fromUtf16(e.hint));
        EXPECT_TRUE(e.button->autoRaise());
        EXPECT_EQ(e.button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(e.button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_TRUE(e.button->isEnabled());
        const QIcon icon = e.button->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_NE(icon.pixmap(16, QIcon::Normal).toImage(), icon.pixmap(16, QIcon::Disabled).toImage());
        left += 56;
    }
}

// The colour a tip is drawn on: shows it for widget and reads its background.
QColor TipBackground(QWidget* widget, const QString& text) {
    QToolTip::showText(widget->mapToGlobal(widget->rect().center()), text, widget);
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("qtooltip_label") && top->isVisible()) {
            return top->grab().toImage().pixelColor(2, 2);
        }
    }
    ADD_FAILURE() << "no tip shown for " << text.toStdString();
    return {};
}

// Tool bar hints on pure green; the tray icon's tip (and any other) keeps the
// system's colours, also when it takes over a tip still shown.
TEST_F(MainWindowTest, OnlyTheToolBarHintsAreGreen) {
    // The tray icon's own window, where the tray shows the icon's tip.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint);
    trayIcon.setGeometry(600, 0, 22, 22);
    trayIcon.show();
    QApplication::processEvents();
    const QColor green(0, 255, 0);
    const QColor system = QApplication::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    ASSERT_NE(system, green);
    struct Tip {
        QWidget* widget;
        QString text;
        QColor background;
    };
    const Tip tips[] = {
        {form_.SpeedButton4, form_.SpeedButton4->toolTip(), green},
        {&trayIcon, AppTitle(), system},
        {form_.SpeedButton10, form_.SpeedButton10->toolTip(), green},
        {form_.Edit5, QStringLiteral("/home/user/kw.txt"), system},
    };
    for (const bool reuse : {false, true}) {
        for (const Tip& tip : tips) {
            SCOPED_TRACE(tip.text.toStdString() + (reuse ? " taking over the shown tip" : " alone"));
            EXPECT_EQ(TipBackground(tip.widget, tip.text), tip.background);
            if (!reuse) {
                QToolTip::hideText();
                QApplication::processEvents();
            }
        }
    }
    QToolTip::hideText();
}

// Each tool bar button runs the handler of its command, whatever its name.
TEST_F(MainWindowTest, ToolBarButtonsAreWiredToTheirHandlers) {
    using Handler = void (TForm1::*)();
    const std::pair<QToolButton*, Handler> commands[] = {
        {form_.SpeedButton4, &TForm1::SpeedButton4Click},
        {form_.SpeedButton2, &TForm1::N2Click},
        {form_.SpeedButton3, &TForm1::N3Click},
        {form_.SpeedButton5, &TForm1::N5Click},
        {form_.SpeedButton8, &TForm1::SpeedButton8Click},
        {form_.SpeedButton1, &TForm1::SpeedButton1Click},
        {form_.SpeedButton6, &TForm1::SpeedButton6Click},
        {form_.SpeedButton9, &TForm1::N15Click},
        {form_.SpeedButton10, &TForm1::SpeedButton10Click},
    };
    for (const auto& [button, handler] : commands) {
        // Disconnecting succeeds only where that very connection was made.
        EXPECT_TRUE(QObject::disconnect(button, &QToolButton::clicked, &form_, handler))
            << button->text().toStdString();
    }
}

// The window active, as the user's keys find it.
void Activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(tavrisk::test::WaitFor([&] { return window.isActiveWindow(); }, 3000)) << "window not active";
}

// Without a mouse: every tool bar command has its keys, shown in its tip
// after the hint, and a key clicks its button from wherever the focus is, as
// long as the button is enabled.
TEST_F(MainWindowTest, EveryToolBarCommandHasKeysShownInItsTip) {
    struct Command {
        QToolButton* button;
        QList<QKeySequence> keys;
    };
    const Command commands[] = {
        {form_.SpeedButton4, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {form_.SpeedButton2, {QKeySequence(Qt::Key_F5)}},
        {form_.SpeedButton3, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Period)}},
        {form_.SpeedButton5, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {form_.SpeedButton8, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {form_.SpeedButton1, {QKeySequence(Qt::CTRL | Qt::Key_M)}},
        {form_.SpeedButton6, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {form_.SpeedButton9, {QKeySequence(Qt::Key_F1)}},
        {form_.SpeedButton10, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
    };
    Activate(form_);
    std::map<QToolButton*, int> clicks;
    for (const Command& c : commands) {
        // The handlers are replaced by a count: only the key's way to the button is tried.
        QObject::disconnect(c.button, &QToolButton::clicked, &form_, nullptr);
        QObject::connect(c.button, &QToolButton::clicked, [&clicks, button = c.button] { ++clicks[button]; });
    }
    for (const Command& c : commands) {
        SCOPED_TRACE(c.button->text().toStdString());
        EXPECT_EQ(KeysOf(c.button), c.keys);
        EXPECT_TRUE(TipWithKeys(c.button).startsWith(c.button->toolTip() + QStringLiteral(" (")));
        EXPECT_TRUE(TipWithKeys(c.button).contains(c.keys[0].toString(QKeySequence::NativeText)));
        // From the list and from a spin edit the user is typing in.
        for (QWidget* focus : {static_cast<QWidget*>(form_.ListView1), static_cast<QWidget*>(form_.SpinEdit1)}) {
            for (const QKeySequence& key : c.keys) {
                focus->setFocus(Qt::TabFocusReason);
                clicks.clear();
                QTest::keySequence(QApplication::focusWidget(), key);
                EXPECT_EQ(clicks, (std::map<QToolButton*, int>{{c.button, 1}})) << key.toString().toStdString();
            }
        }
    }
    // A disabled command does nothing, and its key does not type into the field.
    form_.SpeedButton3->setEnabled(false);
    form_.SpinEdit1->setFocus(Qt::TabFocusReason);
    clicks.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(form_.SpinEdit1->Text(), QStringLiteral("5"));
}

// Tab, pressed again and again from the list, reaches every field of the
// option strip in the design's order and comes back to the list.
TEST_F(MainWindowTest, TabReachesEveryFieldAndTheList) {
    Activate(form_);
    form_.ListView1->setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> fields = {form_.Edit5,     form_.SpinEdit1, form_.CheckBox1,
                                          form_.CheckBox2, form_.SpinEdit2, form_.ListView1};
    std::vector<QWidget*> reached;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A spin edit's typing happens in its line edit.
        while (focus != nullptr && std::find(fields.begin(), fields.end(), focus) == fields.end()) {
            focus = focus->parentWidget();
        }
        reached.push_back(focus);
    }
    EXPECT_EQ(reached, fields);
}

TEST_F(MainWindowTest, OptionStripControlsDefaultsAndTabOrder) {
    EXPECT_EQ(form_.Panel2->geometry(), QRect(0, 30, 653, 28));
    struct Place {
        QWidget* widget;
        QRect geometry;
    };
    const Place places[] = {
        {form_.Label2, QRect(2, 8, 84, 12)},      {form_.SpinEdit1, QRect(88, 4, 49, 21)},
        {form_.CheckBox1, QRect(144, 6, 41, 17)}, {form_.Label3, QRect(192, 8, 36, 12)},
        {form_.SpinEdit2, QRect(232, 4, 57, 21)}, {form_.CheckBox2, QRect(296, 6, 65, 17)},
        {form_.Label1, QRect(376, 8, 60, 12)},    {form_.Edit5, QRect(440, 4, 208, 20)},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->metaObject()->className();
    }
    EXPECT_EQ(form_.Label2->text(), QStringLiteral("搜索间隔[秒]："));
    EXPECT_EQ(form_.Label3->text(), QStringLiteral("页数："));
    EXPECT_EQ(form_.Label1->text(), QStringLiteral("搜索文件："));

    // First start: interval 5 (1..1000), pages 76 (1..76), both boxes clear,
    // captions left of the boxes, an empty read-only file field.
    EXPECT_EQ(form_.SpinEdit1->Value(), 5);
    EXPECT_EQ(form_.SpinEdit1->Minimum(), 1);
    EXPECT_EQ(form_.SpinEdit1->Maximum(), 1000);
    EXPECT_EQ(form_.SpinEdit2->Value(), 76);
    EXPECT_EQ(form_.SpinEdit2->Minimum(), 1);
    EXPECT_EQ(form_.SpinEdit2->Maximum(), 76);
    EXPECT_EQ(form_.CheckBox1->text(), QStringLiteral("去重"));
    EXPECT_EQ(form_.CheckBox2->text(), QStringLiteral("自动存盘"));
    EXPECT_FALSE(form_.CheckBox1->isChecked());
    EXPECT_FALSE(form_.CheckBox2->isChecked());
    EXPECT_EQ(form_.CheckBox1->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form_.CheckBox2->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(form_.Edit5->text().isEmpty());
    EXPECT_TRUE(form_.Edit5->isReadOnly());

    // Tab order inside the strip: Edit5, SpinEdit1, CheckBox1, CheckBox2, SpinEdit2.
    const std::vector<QWidget*> expected = {form_.Edit5, form_.SpinEdit1, form_.CheckBox1, form_.CheckBox2,
                                            form_.SpinEdit2};
    std::vector<QWidget*> order = {form_.Edit5};
    for (QWidget* w = form_.Edit5->nextInFocusChain(); w != form_.Edit5 && order.size() < expected.size();
         w = w->nextInFocusChain()) {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) {
            order.push_back(w);
        }
    }
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, WorkAreaAndStatusBarAtStart) {
    EXPECT_EQ(form_.ListView1->geometry(), QRect(0, 58, 185, 421));
    EXPECT_EQ(form_.Panel10->geometry(), QRect(185, 58, 468, 421));
    EXPECT_EQ(form_.Panel11->parentWidget(), form_.Panel10);
    EXPECT_EQ(form_.Panel11->geometry(), form_.Panel10->contentsRect());
    EXPECT_NE(form_.Panel11->layout(), nullptr);

    EXPECT_EQ(form_.ListView1->model(), form_.ListModel);
    EXPECT_EQ(form_.ListView1->horizontalHeader()->sectionSize(0), 175);
    EXPECT_EQ(form_.ListView1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("FAX"));
    EXPECT_EQ(form_.ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);

    EXPECT_EQ(form_.StatusBar1->geometry(), QRect(0, 479, 653, 19));
    const QString texts[] = {QStringLiteral("总数："), QString(), QStringLiteral("进程："),          QString(),
                             QStringLiteral("传真："), QString(), QStringLiteral("【QQ:800100200】")};
    const int widths[] = {39, 50, 39, 50, 39, 50};
    for (int i = 0; i < StatusBar::kPanelCount; ++i) {
        EXPECT_EQ(form_.StatusBar1->PanelText(i), texts[i]) << i;
        if (i < 6) {
            EXPECT_EQ(form_.StatusBar1->Panel(i)->width(), widths[i]) << i;
        }
        if (i > 0) {  // side by side, left to right
            EXPECT_GT(form_.StatusBar1->Panel(i)->x(), form_.StatusBar1->Panel(i - 1)->geometry().right()) << i;
        }
    }
    form_.StatusBar1->SetPanelText(5, QStringLiteral("12"));
    EXPECT_EQ(form_.StatusBar1->PanelText(5), QStringLiteral("12"));
}

TEST_F(MainWindowTest, ResizingMovesOnlyWhatFollowsTheEdges) {
    const int panel6Right = form_.StatusBar1->Panel(6)->geometry().right();
    for (const QSize size : {QSize(900, 700), QSize(520, 300), QSize(653, 498)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        ResizeClient(size.width(), size.height());
        EXPECT_EQ(form_.CoolBar1->height(), 30);
        EXPECT_EQ(form_.Panel2->height(), 28);
        EXPECT_EQ(form_.StatusBar1->height(), 19);
        EXPECT_EQ(form_.ListView1->width(), 185);
        EXPECT_EQ(form_.ListView1->height(), size.height() - 30 - 28 - 19);
        EXPECT_EQ(form_.Panel10->geometry().right(), size.width() - 1);
        EXPECT_EQ(form_.Edit5->geometry(), QRect(440, 4, size.width() - 445, 20));
        EXPECT_EQ(form_.SpinEdit2->geometry(), QRect(232, 4, 57, 21));
        EXPECT_EQ(form_.StatusBar1->Panel(6)->geometry().right(), panel6Right + size.width() - 653);
        EXPECT_EQ(form_.StatusBar1->Panel(5)->width(), 50);
    }
}

struct CloseCase {
    BoxAnswer answer;
    bool closes;
};

// Only "(&N)否" (Esc) keeps the program; "(&Y)是" and the box's own close box end it.
TEST_F(MainWindowTest, CloseAsksForConfirmationAndOnlyNoKeepsTheWindow) {
    const CloseCase cases[] = {
        {BoxAnswer::No, false},
        {BoxAnswer::Yes, true},
        {BoxAnswer::Closed, true},
    };
    for (const CloseCase& c : cases) {
        form_.show();
        boxes_.asked.clear();
        boxes_.confirmations.push_back(c.answer);
        EXPECT_EQ(form_.close(), c.closes) << static_cast<int>(c.answer);
        EXPECT_EQ(form_.isVisible(), !c.closes);
        ASSERT_EQ(boxes_.asked.size(), 1u);
        EXPECT_EQ(boxes_.asked[0].kind, QStringLiteral("confirmation"));
        EXPECT_EQ(boxes_.asked[0].text, QStringLiteral("确认退出Tavrisk吗?"));
        EXPECT_EQ(boxes_.asked[0].buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
    }
}

TEST_F(MainWindowTest, ExitButtonClosesThroughTheSameQuestion) {
    boxes_.confirmations = {BoxAnswer::No, BoxAnswer::Yes};
    form_.SpeedButton10->click();
    EXPECT_TRUE(form_.isVisible());
    form_.SpeedButton10->click();
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(boxes_.asked.size(), 2u);
}

TEST_F(MainWindowTest, FormCreateSetsTheProgramFolder) {
    const std::string folder = qt::QsToPath(QCoreApplication::applicationDirPath()) + "/";
    EXPECT_EQ(form_.ExeDir, folder);
    // The test program's folder is writable and no installed tree: files stay beside it.
    EXPECT_TRUE(form_.Places.portable);
    EXPECT_EQ(form_.Places.settingsFolder, folder);
    EXPECT_EQ(form_.Places.journalFolder, folder + "results");
    EXPECT_EQ(form_.Places.dialogFolder, folder);
    EXPECT_EQ(form_.KeywordList.Count(), 0u);
}

// A long run's worth of numbers goes through the model in batches; the view
// keeps up and shows the newest one.
TEST_F(MainWindowTest, TwoHundredThousandNumbersAppendInBatchesWithTheLastShown) {
    constexpr int kTotal = 200000;
    constexpr int kBatch = 500;
    int number = 0;
    while (number < kTotal) {
        NumberListModel::Batch batch(*form_.ListModel);
        for (int i = 0; i < kBatch; ++i, ++number) {
            form_.ListModel->Append("020" + std::to_string(10000000 + number));
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(form_.ListView1->model()->rowCount(), kTotal);
    const QModelIndex last = form_.ListModel->index(kTotal - 1, 0);
    EXPECT_EQ(last.data().toString(), QStringLiteral("02010199999"));
    EXPECT_TRUE(form_.ListView1->viewport()->rect().intersects(form_.ListView1->visualRect(last)));
    form_.ListModel->Clear();
    EXPECT_EQ(form_.ListView1->model()->rowCount(), 0);
}

}  // namespace
}  // namespace tavrisk::app
