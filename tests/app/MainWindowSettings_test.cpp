#include "app/MainWindow.h"
#include "harvest/QueryTemplate.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

using app::test::ScriptedBoxes;
using tavrisk::test::G;
using tavrisk::test::ReadFile;
using tavrisk::test::TempDir;
using tavrisk::test::WriteFile;

// Runs action with scripted boxes, and gives the questions it asked. (How
// each kind of box looks is the boxes' own test.)
std::vector<ScriptedBoxes::Question> AnswerBoxes(const std::function<void()>& action) {
    ScriptedBoxes boxes;
    const BoxesOverride useBoxes(boxes);
    action();
    return boxes.asked;
}

// The settings file's name that this test program (app_SettingsCommands_test)
// derives for itself.
const std::string kIniName = "app_mainwindowsettings_test.ini";

TEST(MainWindowSettings, LoadReadsTheFileBesideTheProgram) {
    TempDir dir;
    WriteFile(dir.File(kIniName), G("[config]\r\nfilename=/数据/列表.txt\r\nprocess=7\r\nquchong=1\r\n"
                                    "[engine]\r\nhost=127.0.0.1:4567\r\n"));
    TForm1 form;
    form.Places = PortablePlaces(dir.Path() + "/");
    form.LoadSettings();
    EXPECT_EQ(form.SettingsFileName, kIniName);
    EXPECT_EQ(form.NextKeywordIndex, 7);
    EXPECT_EQ(form.SearchHost, "127.0.0.1:4567");
    if (form.Edit5 != nullptr) {
        EXPECT_EQ(form.Edit5->text(), QStringLiteral("/数据/列表.txt"));
    }
    if (form.CheckBox1 != nullptr) {
        EXPECT_TRUE(form.CheckBox1->isChecked());
        EXPECT_FALSE(form.CheckBox2->isChecked());
    }
}

TEST(MainWindowSettings, SaveProgressWritesTheFileThenConfirms) {
    TempDir dir;
    TForm1 form;
    form.Places = PortablePlaces(dir.Path() + "/");
    form.LoadSettings();
    EXPECT_EQ(form.SearchHost, "www.baidu.com");
    EXPECT_EQ(form.NextKeywordIndex, 0);

    const auto shown = AnswerBoxes([&] { form.SpeedButton8Click(); });
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].kind, QStringLiteral("plain"));  // the title as caption, no icon, "确定"
    EXPECT_EQ(shown[0].text, QStringLiteral("已经保存当前传真号码搜索进程！"));

    const std::string text = ReadFile(dir.File(kIniName));
    EXPECT_EQ(text.rfind("[config]\r\nfilename=", 0), 0U) << text;
    EXPECT_NE(text.find("\r\nprocess=0\r\n"), std::string::npos) << text;
    EXPECT_EQ(form.NextKeywordIndex, 1);
}

TEST(MainWindowSettings, SaveMakesTheUsersSettingsFolder) {
    TempDir dir;
    TForm1 form;
    // An installed program's places for a user who never saved before.
    form.Places.portable = false;
    form.Places.settingsFolder = dir.File(".config/tavrisk/");
    form.LoadSettings();
    const auto shown = AnswerBoxes([&] { form.SpeedButton8Click(); });
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].text, QStringLiteral("已经保存当前传真号码搜索进程！"));
    EXPECT_NE(ReadFile(dir.File(".config/tavrisk/" + kIniName)).find("\r\nprocess=0\r\n"), std::string::npos);
}

TEST(MainWindowSettings, AFailedSaveShowsTheErrorAndNoConfirmation) {
    TForm1 form;
    form.Places = PortablePlaces("/proc/");
    form.LoadSettings();
    const auto shown = AnswerBoxes([&] { form.SpeedButton8Click(); });
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(shown[0].text, QString::fromStdString("Unable to write to /proc/" + kIniName + "."));
}

TEST(MainWindowSettings, TheQueryAddressIsReadAtStartUpAndABadOneRefused) {
    struct Case {
        std::string url;
        std::string_view kept;  // SearchAddress after the load
        bool refused;
    };
    const Case cases[] = {
        {"https://{host}/s?wd={word}&pn={pn}", "https://{host}/s?wd={word}&pn={pn}", false},
        {"", QueryTemplate::kDefault, false},
        {"https://evil.example/s?wd={word}&pn={pn}", QueryTemplate::kDefault, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        TempDir dir;
        WriteFile(dir.File(kIniName), "[engine]\r\nurl=" + c.url + "\r\n");
        TForm1 form;
        form.Places = PortablePlaces(dir.Path() + "/");
        const auto shown = AnswerBoxes([&] { form.LoadSettings(); });
        EXPECT_EQ(form.SearchAddress.Text(), c.kept);
        ASSERT_EQ(shown.size(), c.refused ? 1U : 0U);
        if (c.refused) {
            EXPECT_EQ(shown[0].kind, QStringLiteral("information"));
            EXPECT_TRUE(shown[0].text.contains(QStringLiteral("url 不能使用")));
            EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(c.url)));
        }
        // Never written back.
        EXPECT_EQ(ReadFile(dir.File(kIniName)), "[engine]\r\nurl=" + c.url + "\r\n");
    }
}

// The window's [engine] host takes the host rule of the command-line
// programs: kept in the canonical form the view's addresses have, or refused
// with a message (the default host used, the file left as it is).
TEST(MainWindowSettings, TheEngineHostTakesTheHostRule) {
    struct Case {
        std::string host;  // GBK, as the file holds it
        std::string kept;
        bool refused;
    };
    const Case cases[] = {
        {"127.1:4567", "127.0.0.1:4567", false},      {"WWW.Example.COM.", "www.example.com", false},
        {G("例子.test"), "xn--fsqu00a.test", false},  {"evil.example/x?", "www.baidu.com", true},
        {"user@evil.example", "www.baidu.com", true}, {"a b", "www.baidu.com", true},
        {"h:99999", "www.baidu.com", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TempDir dir;
        WriteFile(dir.File(kIniName), "[engine]\r\nhost=" + c.host + "\r\n");
        TForm1 form;
        form.Places = PortablePlaces(dir.Path() + "/");
        const auto shown = AnswerBoxes([&] { form.LoadSettings(); });
        EXPECT_EQ(form.SearchHost, c.kept);
        ASSERT_EQ(shown.size(), c.refused ? 1U : 0U);
        if (c.refused) {
            EXPECT_EQ(shown[0].kind, QStringLiteral("information"));
            EXPECT_TRUE(shown[0].text.contains(QStringLiteral("host 不能使用")));
            EXPECT_TRUE(shown[0].text.contains(qt::Qs(c.host)));
        }
        EXPECT_EQ(ReadFile(dir.File(kIniName)), "[engine]\r\nhost=" + c.host + "\r\n");
    }
}

// Qt's file dialog keeps its last folder and history in the settings of the
// organisation "QtProject"; they go with the program's own settings, not to
// ~/.config/QtProject.conf.
TEST(MainWindowSettings, QtsDialogHistoryStaysInTheSettingsFolder) {
    const TForm1 form;
    const QString kept = qt::PathToQs(form.Places.settingsFolder) + QStringLiteral("QtProject.conf");
    EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), kept);
    QFile::remove(kept);
    {
        QFileDialog dialog;
        dialog.setDirectory(QDir::tempPath());
    }  // the dialog saves its history as it goes
    EXPECT_TRUE(QFile::exists(kept));
    QFile::remove(kept);
}

}  // namespace
}  // namespace tavrisk::app
