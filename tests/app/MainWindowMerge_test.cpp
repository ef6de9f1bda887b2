/*
 * Tests the merge command started by SpeedButton1Click. A scripted set of boxes answers its
 * open-many and save dialogs and records each question. The tests check the merged file, the count
 * in status panel 6, the error box for a missing source, and that the override cursor is cleared
 * on every path. Cancelling either dialog leaves the files and the status as they were.
 */
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/StatusBar.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

namespace tavrisk::app {
namespace {

using test::ScriptedBoxes;

// The members are built in the order declared, so the scripted boxes and their override exist
// before the window and outlive it.
class MergeDialogs : public ::testing::Test {
protected:
    ScriptedBoxes boxes;
    BoxesOverride useBoxes{boxes};
    TForm1 form;
};

// Cancelling either dialog ends the command: no file, no pointer change, no status.
TEST_F(MergeDialogs, CancellingEitherDialogChangesNothing) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("a.txt"), "0571-2222222\r\n");
    // Captured before any click so the end of the test can show that neither cancelled run touched
    // panel 6.
    const QString before = form.StatusBar1->PanelText(6);

    // An empty list answers the open-many dialog as a cancel, so the save dialog is never asked.
    boxes.fileLists.push_back({});
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.asked.size(), 1U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("open-many"));

    boxes.fileLists.push_back({qt::PathToQs(dir.File("a.txt"))});
    boxes.fileNames.push_back(std::nullopt);
    form.SpeedButton1Click();
    // The asked count adds up over both clicks: one from the first, then open-many and save from
    // the second.
    ASSERT_EQ(boxes.asked.size(), 3U);
    EXPECT_EQ(boxes.asked[2].kind, QStringLiteral("save"));

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form.StatusBar1->PanelText(6), before);
    EXPECT_EQ(tavrisk::test::ReadFile(dir.File("a.txt")), "0571-2222222\r\n");
}

TEST_F(MergeDialogs, MergesTheChosenFilesIntoTheChosenDestination) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("a.txt"), "0571-2222222\r\n0571-1111111\r\n");
    tavrisk::test::WriteFile(dir.File("b.txt"), "010-3333333\r\n0571-1111111\r\n");
    boxes.fileLists.push_back({qt::PathToQs(dir.File("a.txt")), qt::PathToQs(dir.File("b.txt"))});
    boxes.fileNames.push_back(qt::PathToQs(dir.File("merged.txt")));
    form.SpeedButton1Click();

    // The output is sorted and each number appears once: 0571-1111111 is in both sources, leaving
    // three lines, with 010 before 0571.
    EXPECT_EQ(tavrisk::test::ReadFile(dir.File("merged.txt")), "010-3333333\r\n0571-1111111\r\n0571-2222222\r\n");
    EXPECT_EQ(form.StatusBar1->PanelText(6), QStringLiteral("文件合并整理完毕！共计：3"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The sources: several files that must exist; the destination: a save
    // dialog, which asks before replacing a file. Neither has a folder of
    // its own.
    ASSERT_EQ(boxes.asked.size(), 2U);
    // The two dialogs in the order they are asked, each with its expected title.
    const std::pair<QString, QString> dialogs[] = {
        {QStringLiteral("open-many"), QStringLiteral("选择待合并的数据文件")},
        {QStringLiteral("save"), QStringLiteral("合并后的数据文件保存为")},
    };
    for (std::size_t i = 0; i < std::size(dialogs); ++i) {
        SCOPED_TRACE(dialogs[i].first.toStdString());
        const auto& asked = boxes.asked[i];
        EXPECT_EQ(asked.kind, dialogs[i].first);
        EXPECT_EQ(asked.options.title, dialogs[i].second);
        EXPECT_EQ(asked.options.filter, QStringLiteral("文本文件(*.txt);;所有文件(*.*)"));
        EXPECT_EQ(asked.options.defaultSuffix, QStringLiteral("txt"));
        EXPECT_TRUE(asked.options.directory.isEmpty());
    }
}

// A source that cannot be read ends in the standard error box, through the
// same boxes as every other question.
TEST_F(MergeDialogs, ASourceThatVanishedIsReportedInTheErrorBox) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("a.txt"), "0571-2222222\r\n");
    // gone.txt is never written, so reading it fails after a.txt has been read.
    boxes.fileLists.push_back({qt::PathToQs(dir.File("a.txt")), qt::PathToQs(dir.File("gone.txt"))});
    boxes.fileNames.push_back(qt::PathToQs(dir.File("merged.txt")));
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.asked.size(), 3U);
    EXPECT_EQ(boxes.asked[2].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.asked[2].text,
              QStringLiteral("Cannot open file ") + qt::PathToQs(dir.File("gone.txt")) + QStringLiteral("."));
    // The status still reports a count, 1, which is the single number from a.txt.
    EXPECT_EQ(form.StatusBar1->PanelText(6), QStringLiteral("文件合并整理完毕！共计：1"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tavrisk::app
