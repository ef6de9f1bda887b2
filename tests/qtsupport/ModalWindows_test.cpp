// The watcher every Qt test answers real modal windows through: it must
// answer in order, and it must never let a test wait on a window nobody
// answers.
#include "tests/qtsupport/ModalWindows.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

namespace tavrisk::test {
namespace {

int AskQuestion(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), text, QMessageBox::Yes | QMessageBox::No);
    return box.exec();
}

TEST(ModalWindows, AnswersEachWindowInTurnAndRecordsWhatItShowed) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("对话框"));
    int first = 0;
    int second = 0;
    int third = 0;
    {
        ModalWindows windows({[](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); },
                              {},
                              [](QWidget* window) { static_cast<QDialog*>(window)->accept(); }});
        first = AskQuestion(QStringLiteral("一"));
        second = AskQuestion(QStringLiteral("二"));
        third = dialog.exec();
        ASSERT_EQ(windows.shown.size(), 3U);
        EXPECT_EQ(windows.shown[0].title, QStringLiteral("确认"));
        EXPECT_EQ(windows.shown[0].text, QStringLiteral("一"));
        EXPECT_EQ(windows.shown[0].icon, QMessageBox::Question);
        EXPECT_EQ(windows.shown[1].text, QStringLiteral("二"));
        EXPECT_EQ(windows.shown[2].title, QStringLiteral("对话框"));
        EXPECT_TRUE(windows.shown[2].text.isEmpty());
    }
    EXPECT_EQ(first, QMessageBox::No);
    EXPECT_EQ(second, QMessageBox::Yes);  // by default, the first button
    EXPECT_EQ(third, QDialog::Accepted);
}

// A window beyond the answers, or one no test expected at all, fails the
// test with what it showed and is closed at once: exec returns.
TEST(ModalWindows, AWindowNobodyAnswersFailsTheTestAndIsClosed) {
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            const ModalWindows windows({ModalWindows::Response()});
            AskQuestion(QStringLiteral("答"));
            answer = AskQuestion(QStringLiteral("未答"));
        },
        "a modal window came that the test did not expect: \"确认\" 未答");
    EXPECT_NE(answer, QMessageBox::Yes);
    // With no watcher of the test's own, the test main's catches it.
    EXPECT_NONFATAL_FAILURE(AskQuestion(QStringLiteral("无人")), "did not expect: \"确认\" 无人");
}

// Only the watcher made last answers: a window opened while answering
// another goes to the inner one.
TEST(ModalWindows, TheInnerWatcherAnswersFirst) {
    std::optional<ShownBox> inner;
    const auto outer = CatchModalBox([] { AskQuestion(QStringLiteral("外")); },
                                     [&](QWidget* box) {
                                         inner = CatchModalBox([] { AskQuestion(QStringLiteral("内")); });
                                         static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                                     });
    ASSERT_TRUE(outer.has_value());
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(outer->text, QStringLiteral("外"));
    EXPECT_EQ(inner->text, QStringLiteral("内"));
    EXPECT_FALSE(CatchModalBox([] {}).has_value());
}

}  // namespace
}  // namespace tavrisk::test
