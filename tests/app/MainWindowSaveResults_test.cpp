/*
 * Tests the command that saves the result list. Each test clicks the save button or calls N5Click
 * and answers the save dialog through scripted boxes. The tests check that the text form ends
 * every number with CRLF and replaces older contents. A name ending in csv, in any case, adds each
 * number's source. An empty list leaves an empty file, a cancel creates nothing, and a failed
 * write shows the error box. When the write fails just before its rename, the old file stays
 * whole.
 */
#include "app/MainWindow.h"
#include "app/NumberListModel.h"
#include "qt/Texts.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tavrisk::app {
namespace {

using tavrisk::test::FileExists;
using tavrisk::test::ReadFile;
using tavrisk::test::TempDir;
using tavrisk::test::WriteFile;
using test::ScriptedBoxes;

class SaveResultsTest : public ::testing::Test {
protected:
    // override_ is built from boxes_, which is declared before it, so the window uses the scripted
    // boxes from the start; the three numbers are the list every test saves unless it clears them.
    SaveResultsTest() : override_(boxes_) {
        form_.ListModel->Append("02012345678");
        form_.ListModel->Append("0755-1234567");
        form_.ListModel->Append("0571-87654321");
    }
    // Clears the hook set in AFailedSaveKeepsTheOldFileWhole so it cannot fail saves in later
    // tests.
    ~SaveResultsTest() override { AtomicWriteTestHook::BeforeRename() = nullptr; }

    ScriptedBoxes boxes_;
    BoxesOverride override_;
    TForm1 form_;
    TempDir dir_;
};

TEST_F(SaveResultsTest, WritesEveryNumberEndedByCrLfThroughTheSaveDialog) {
    const std::string path = dir_.File("结果.txt");
    // The old contents are longer than the new ones, so an exact match below shows that the file
    // was cut to the new length.
    WriteFile(path, "old contents that are longer than the new ones ...........................");
    boxes_.fileNames.push_back(qt::PathToQs(path));
    form_.SpeedButton5->click();

    ASSERT_EQ(boxes_.asked.size(), 1u);
    const FileDialogOptions& options = boxes_.asked[0].options;
    EXPECT_EQ(boxes_.asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(options.title, QStringLiteral("搜索结果保存为"));
    EXPECT_EQ(options.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(options.filter.startsWith(QStringLiteral("Text files(*.txt);;All files(")));
    EXPECT_FALSE(options.directory.isEmpty());
    EXPECT_EQ(ReadFile(path), "02012345678\r\n0755-1234567\r\n0571-87654321\r\n");

    // The next save opens where the last one went.
    boxes_.fileNames.push_back(std::nullopt);
    // A cancelled second save is enough to see the folder the dialog now opens in.
    form_.N5Click();
    EXPECT_EQ(boxes_.asked.back().options.directory, qt::PathToQs(dir_.Path()));
}

TEST_F(SaveResultsTest, ANameEndingInCsvGetsTheNumbersWithTheirSources) {
    // With the zone fixed to UTC, the timestamp 1797009930 always prints as 2026-12-11 17:25:30.
    setenv("TZ", "UTC", 1);
    tzset();
    form_.ListModel->Clear();
    form_.ListModel->Append("020-87654321",
                            NumberSource{tavrisk::test::G("广州 传真"), 10, "http://h/baidu?pn=10&cl=3", 1797009930});
    // A number added without a source gets four empty fields in its CSV line.
    form_.ListModel->Append("0571-1234567");
    // The upper-case extension still picks the CSV form.
    const std::string path = dir_.File("results.CSV");
    boxes_.fileNames.push_back(qt::PathToQs(path));
    form_.N5Click();
    EXPECT_TRUE(boxes_.asked[0].options.filter.contains(QStringLiteral("CSV files(*.csv)")));
    EXPECT_EQ(boxes_.asked[0].options.defaultSuffix, QStringLiteral("txt"));  // the plain list stays the default
    EXPECT_EQ(ReadFile(path), tavrisk::test::G("传真,关键字,页偏移,网址,时间\r\n020-87654321,广州 传真,10,"
                                               "http://h/baidu?pn=10&cl=3,2026-12-11 17:25:30\r\n"
                                               "0571-1234567,,,,\r\n"));
}

TEST_F(SaveResultsTest, AnEmptyListWritesAnEmptyFile) {
    form_.ListModel->Clear();
    const std::string path = dir_.File("empty.txt");
    WriteFile(path, "old");
    boxes_.fileNames.push_back(qt::PathToQs(path));
    form_.N5Click();
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(SaveResultsTest, CancelWritesNothing) {
    boxes_.fileNames.push_back(std::nullopt);
    form_.N5Click();
    EXPECT_EQ(boxes_.asked.size(), 1u);
    EXPECT_FALSE(FileExists(dir_.File("anything.txt")));
}

TEST_F(SaveResultsTest, AFileThatCannotBeCreatedGivesTheErrorBox) {
    // The folder does not exist, so the file cannot be created.
    const std::string path = dir_.File("missing-folder/out.txt");
    boxes_.fileNames.push_back(qt::PathToQs(path));
    form_.N5Click();
    ASSERT_EQ(boxes_.asked.size(), 2u);
    EXPECT_EQ(boxes_.asked[1].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes_.asked[1].text, QStringLiteral("Cannot create file ") + qt::PathToQs(path) + QStringLiteral("."));
    EXPECT_FALSE(FileExists(path));
}

TEST_F(SaveResultsTest, AFailedSaveKeepsTheOldFileWhole) {
    const std::string path = dir_.File("kept.txt");
    WriteFile(path, "0101\r\n0102\r\n");
    // The hook throws the create-file error at the step before the rename, so the save fails after
    // its new contents were written.
    AtomicWriteTestHook::BeforeRename() = [&](const std::string&) { ThrowCannotCreateFile(path); };
    boxes_.fileNames.push_back(qt::PathToQs(path));
    form_.N5Click();
    ASSERT_EQ(boxes_.asked.size(), 2u);
    EXPECT_EQ(boxes_.asked[1].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes_.asked[1].text, QStringLiteral("Cannot create file ") + qt::PathToQs(path) + QStringLiteral("."));
    EXPECT_EQ(ReadFile(path), "0101\r\n0102\r\n");
}

}  // namespace
}  // namespace tavrisk::app
