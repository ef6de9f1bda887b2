/*
 * Tests for the message boxes that QtBoxes shows and for the BoxesOverride that swaps them. Each
 * test opens a real modal box through CatchModalBox. CatchModalBox runs the call that opens the
 * box, hands the open box to an optional handler that answers or closes it, and returns what was
 * shown: title, icon, text and button captions. The checks cover which answer Enter, Esc and the
 * close box give, the captions and the single button of each box kind, how wide and where a box is
 * placed, the input box's field, and that TheBoxes() returns the override only while it exists.
 */
#include "app/MessageBoxes.h"
#include "app/Captions.h"
#include "app/WindowFrame.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tavrisk::app {
namespace {

using test::CatchModalBox;

// Only the press is sent, with no release, and it goes straight to the given widget rather than to
// whichever child has focus.
void SendKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The three ways a case ends the box: a key press sent to the box, or closing the box window
// itself.
enum class Act { Enter, Esc, CloseBox };

struct ConfirmationCase {
    const char* name;
    std::vector<BoxButton> buttons;
    Act act;
    BoxAnswer expected;
};

class ConfirmationKeys : public ::testing::TestWithParam<ConfirmationCase> {};

// Enter picks 确定 if present, else (&Y)是; Esc picks 放弃, else (&N)否, else
// 确定; the box's own close box is an answer of its own.
TEST_P(ConfirmationKeys, AnswerFollowsTheKeyRules) {
    // The one parameter set drives both the buttons offered and the way the box is ended.
    const ConfirmationCase& c = GetParam();
    QtBoxes boxes;
    // Starts as Ok, which is also an expected answer in some cases, so only the has_value
    // assertion shows that a box really opened and answered.
    BoxAnswer answer = BoxAnswer::Ok;
    auto shown = CatchModalBox([&] { answer = boxes.Confirmation(nullptr, QStringLiteral("问题"), c.buttons); },
                               [&](QWidget* box) {
                                   if (c.act == Act::Enter) {
                                       SendKey(box, Qt::Key_Return);
                                   } else if (c.act == Act::Esc) {
                                       SendKey(box, Qt::Key_Escape);
                                   } else {
                                       // Closing the window rather than pressing a button must
                                       // give BoxAnswer::Closed, an answer distinct from every
                                       // button.
                                       box->close();
                                   }
                               });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("确认"));
    EXPECT_EQ(shown->icon, QMessageBox::Question);
    EXPECT_EQ(shown->text, QStringLiteral("问题"));
    EXPECT_EQ(shown->buttons.size(), static_cast<qsizetype>(c.buttons.size()));
    EXPECT_EQ(answer, c.expected);
}

// The last argument names each instance after its case, so the names must remain valid gtest
// identifiers (letters, digits, underscores).
INSTANTIATE_TEST_SUITE_P(
    Boxes, ConfirmationKeys,
    ::testing::Values(
        ConfirmationCase{"YesNoEnter", {BoxButton::Yes, BoxButton::No}, Act::Enter, BoxAnswer::Yes},
        ConfirmationCase{"YesNoEsc", {BoxButton::Yes, BoxButton::No}, Act::Esc, BoxAnswer::No},
        ConfirmationCase{"YesNoCloseBox", {BoxButton::Yes, BoxButton::No}, Act::CloseBox, BoxAnswer::Closed},
        ConfirmationCase{"OkCancelEnter", {BoxButton::Ok, BoxButton::Cancel}, Act::Enter, BoxAnswer::Ok},
        ConfirmationCase{"OkCancelEsc", {BoxButton::Ok, BoxButton::Cancel}, Act::Esc, BoxAnswer::Cancel},
        ConfirmationCase{"YesOkEnterPrefersOk", {BoxButton::Yes, BoxButton::Ok}, Act::Enter, BoxAnswer::Ok},
        ConfirmationCase{"YesNoCancelEscPrefersCancel",
                         {BoxButton::Yes, BoxButton::No, BoxButton::Cancel},
                         Act::Esc,
                         BoxAnswer::Cancel},
        ConfirmationCase{"OkAloneEsc", {BoxButton::Ok}, Act::Esc, BoxAnswer::Ok}),
    [](const ::testing::TestParamInfo<ConfirmationCase>& info) { return std::string(info.param.name); });

TEST(Boxes, InformationPlainAndErrorBoxesHaveTheirCaptionsAndOneButton) {
    QtBoxes boxes;
    struct Case {
        std::function<void()> show;
        QString title;
        QMessageBox::Icon icon;
    };
    // Information has its own caption and icon; Plain and Error share the application's title and
    // differ only in their icon.
    const Case cases[] = {
        {[&] { boxes.Information(nullptr, QStringLiteral("完成")); }, QStringLiteral("信息"), QMessageBox::Information},
        {[&] { boxes.Plain(nullptr, QStringLiteral("完成")); }, AppTitle(), QMessageBox::NoIcon},
        {[&] { boxes.Error(nullptr, QStringLiteral("完成")); }, AppTitle(), QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        auto shown = CatchModalBox(c.show);
        ASSERT_TRUE(shown.has_value()) << c.title.toStdString();
        EXPECT_EQ(shown->title, c.title);
        EXPECT_EQ(shown->text, QStringLiteral("完成"));
        EXPECT_EQ(shown->icon, c.icon);
        // Every kind offers exactly one button, so the whole caption list is compared.
        EXPECT_EQ(shown->buttons, QStringList{QStringLiteral("确定")});
    }
}

// A window manager draws the caption in a bold title font beside an icon and
// up to three buttons; a box with a short text is still wide enough for it.
// On Wayland under weston Qt draws the bar itself and centres the caption
// across it, in a larger font: the box is wide enough for that bar too.
TEST(Boxes, ANarrowBoxIsWideEnoughForItsWholeCaption) {
    QtBoxes boxes;
    // The test treats Wayland as the same thing as "the program does not place its windows".
    const bool wayland = !PlacesOwnWindows();
    const QString prompt = QStringLiteral("搜索参数设置");
    for (const auto& [boxCaption, show] : std::vector<std::pair<QString, std::function<void()>>>{
             {AppTitle(), [&] { boxes.Plain(nullptr, QStringLiteral("File not found.")); }},
             {AppTitle(), [&] { boxes.Error(nullptr, QStringLiteral("File not found.")); }},
             {AppTitle(), [&] { boxes.Input(nullptr, AppTitle(), QStringLiteral("?"), QString()); }},
             {prompt, [&] { boxes.Input(nullptr, prompt, QStringLiteral("?"), QStringLiteral("0")); }},
             {QStringLiteral("信息"), [&] { boxes.Information(nullptr, QStringLiteral("?")); }}}) {
        const QString& caption = boxCaption;  // clang 14 captures no structured binding
        int width = 0;
        int needed = 0;
        CatchModalBox(show, [&](QWidget* box) {
            QFont bold = box->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The bold caption's width plus four line heights leaves room for the icon and up to
            // three title-bar buttons; for example, a 100-pixel caption at a 16-pixel line height
            // needs 164 pixels.
            needed = metrics.horizontalAdvance(caption) + 4 * metrics.height();
            if (wayland) {
                // On Wayland the box must fit whichever is wider: the window-manager estimate or
                // the width of the bar that Qt draws.
                needed = std::max(needed, test::QtTitleBarWidthFor(caption));
            }
            width = box->width();
            box->close();
        });
        EXPECT_GE(width, needed) << caption.toStdString();
    }
}

// Where the compositor places windows (Wayland) no box asks for a place of
// its own; elsewhere each is put in the middle of the screen.
TEST(Boxes, BoxesArePlacedOnlyWhereThePlatformLetsTheProgramPlaceThem) {
    QWidget window;
    window.resize(240, 160);
    window.show();
    QtBoxes boxes;
    for (const auto& show : std::vector<std::function<void()>>{
             [&] { boxes.Information(&window, QStringLiteral("完成")); },
             [&] { boxes.Error(&window, QStringLiteral("出错")); },
             [&] { boxes.Input(&window, QStringLiteral("标题"), QStringLiteral("提示"), QString()); }}) {
        bool moved = false;
        auto shown = CatchModalBox(show, [&](QWidget* box) {
            // The attribute is read while the box is still open, before the handler closes it.
            moved = box->testAttribute(Qt::WA_Moved);
            box->close();
        });
        ASSERT_TRUE(shown.has_value());
        // The check is equality, so a box that asked for a position on Wayland fails just like one
        // that did not ask elsewhere.
        EXPECT_EQ(moved, PlacesOwnWindows()) << shown->title.toStdString();
    }
}

// Every box is centred on the screen, wherever its window stands.
TEST(Boxes, BoxesAreCentredOnTheScreenNotOnTheirWindow) {
    QWidget window;
    // The parent sits near the top-left corner, so a box centred on its parent would land far from
    // the screen's centre and fail the check below.
    window.setGeometry(10, 40, 240, 160);
    window.show();
    QtBoxes boxes;
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    for (const auto& show : std::vector<std::function<void()>>{
             [&] { boxes.Information(&window, QStringLiteral("完成")); },
             [&] {
                 const QString question = QStringLiteral("问题");
                 boxes.Confirmation(&window, question, {BoxButton::Yes, BoxButton::No});
             },
             [&] { boxes.Error(&window, QStringLiteral("出错")); },
             [&] { boxes.Input(&window, QStringLiteral("标题"), QStringLiteral("提示"), QString()); }}) {
        QPoint centre;
        auto shown = CatchModalBox(show, [&](QWidget* box) {
            centre = box->frameGeometry().center();
            box->close();
        });
        ASSERT_TRUE(shown.has_value());
        // Two pixels of Manhattan distance allows for rounding when the frame size is odd.
        EXPECT_LE((centre - screenCentre).manhattanLength(), 2)
            << shown->title.toStdString() << " centred at " << centre.x() << "," << centre.y();
    }
}

TEST(Boxes, InputBoxProposesSelectedTextLimitsTheFieldAndOnlyOkAccepts) {
    QtBoxes boxes;
    std::optional<QString> result;
    bool selected = false;
    int maxLength = 0;
    auto shown = CatchModalBox(
        [&] { result = boxes.Input(nullptr, QStringLiteral("标题"), QStringLiteral("提示"), QStringLiteral("12")); },
        [&](QWidget* box) {
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            // The proposed text must arrive fully selected, so typing replaces it.
            selected = field->selectedText() == QStringLiteral("12");
            maxLength = field->maxLength();
            // The field is edited before Return, so the result must be the typed text, not the
            // proposed text.
            field->setText(QStringLiteral("34"));
            SendKey(box, Qt::Key_Return);
        });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("标题"));
    EXPECT_TRUE(selected);
    EXPECT_EQ(maxLength, 255);
    EXPECT_EQ(result, QStringLiteral("34"));

    // result still holds "34" from the first call, so an empty result here shows that Escape
    // itself returns no value.
    CatchModalBox([&] { result = boxes.Input(nullptr, QStringLiteral("标题"), QStringLiteral("提示"), QString()); },
                  [&](QWidget* box) { SendKey(box, Qt::Key_Escape); });
    EXPECT_FALSE(result.has_value());
}

TEST(Boxes, OverrideIsInPlaceForItsLifetime) {
    // With no override active, TheBoxes() must be the real QtBoxes.
    QtBoxes* real = dynamic_cast<QtBoxes*>(&TheBoxes());
    ASSERT_NE(real, nullptr);
    {
        test::ScriptedBoxes scripted;
        BoxesOverride override(scripted);
        EXPECT_EQ(&TheBoxes(), &scripted);
    }
    // Once the override goes out of scope, the real boxes come back.
    EXPECT_EQ(&TheBoxes(), real);
}

}  // namespace
}  // namespace tavrisk::app
