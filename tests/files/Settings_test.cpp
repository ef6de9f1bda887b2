/*
 * Covers the settings layer between an INI file and the window's option controls. LoadSettings
 * fills a SettingsControls and the next keyword position from the [config] section, and
 * SaveSettings writes them back key by key through IniFile. ReadSearchHost, ReadPrivateWeb and
 * ReadQueryAddress read the [engine] and [web] sections. Each test builds a fresh FakeControls,
 * whose starting values show which fields a load set. The tests pin the file name rule, value
 * parsing and clamping, how the position moves between saves and loads, what a save keeps of a
 * file, and how a failed write is reported.
 */
#include "files/Settings.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using test::G;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The option strip as the window holds it; the spin edits keep their text.
struct FakeControls : SettingsControls {
    // These starting values differ from the loaded defaults, so a field LoadSettings left alone
    // would show.
    std::string keywordFile = "untouched";
    bool deduplicate = true;
    bool autoSave = true;
    std::string interval = "-7";
    std::string pageLimit = "-7";

    std::string KeywordFileText() const override { return keywordFile; }
    void SetKeywordFileText(const std::string& text) override { keywordFile = text; }
    bool Deduplicate() const override { return deduplicate; }
    void SetDeduplicate(bool checked) override { deduplicate = checked; }
    bool AutoSave() const override { return autoSave; }
    void SetAutoSave(bool checked) override { autoSave = checked; }
    std::string IntervalText() const override { return interval; }
    void SetInterval(int seconds) override { interval = std::to_string(seconds); }
    std::string PageLimitText() const override { return pageLimit; }
    void SetPageLimit(int pages) override { pageLimit = std::to_string(pages); }
};

TEST(Settings, FileNameFollowsTheByteRule) {
    // ASCII letters are lowered byte by byte and the last three characters of the base name become
    // ini: tool gives t plus ini, ab is shorter than three so ini alone remains, and the 0x41
    // after the GBK lead byte 0xB0 is lowered to 0x61 like any A.
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/x/TOOL.EXE", "tool.ini"},   {"Tool.exe", "tool.ini"},         {"tool", "tini"}, {"ab", "ini"},
        {"/p/My.Prog.EXE", "my.prog.ini"}, {"\xB0\x41.EXE", "\xB0\x61.ini"},  // the second byte of a GBK character too
    };
    for (const auto& [program, name] : cases) {
        EXPECT_EQ(SettingsFileName(program), name) << program;
    }
    // For an executable path the expected name is the lowered base name with .ini appended.
    EXPECT_EQ(SettingsFileNameOfExecutable("/usr/local/bin/tavrisk"), "tavrisk.ini");
    EXPECT_EQ(SettingsFileNameOfExecutable("/x/Tavrisk"), "tavrisk.ini");
}

TEST(Settings, NoFileGivesTheDesignedOptions) {
    TempDir dir;
    FakeControls controls;
    int next = 9;
    LoadSettings(IniFile(dir.File("t.ini")), controls, next);
    // Without a file the keyword path is empty, the position is 0, both checks are off, the
    // interval is 5 and the page limit 76.
    EXPECT_EQ(controls.keywordFile, "");
    EXPECT_EQ(next, 0);
    EXPECT_FALSE(controls.deduplicate);
    EXPECT_FALSE(controls.autoSave);
    EXPECT_EQ(controls.interval, "5");
    EXPECT_EQ(controls.pageLimit, "76");
    EXPECT_EQ(ReadSearchHost(IniFile(dir.File("t.ini"))), "www.baidu.com");
}

TEST(Settings, LoadReadsNumbersChecksAndRanges) {
    struct Case {
        std::string lines;
        std::string interval;
        std::string pageLimit;
        bool deduplicate;
        bool autoSave;
        int next;
    };
    // The speed is held to 1..1000 and the page to 1..76, and a value beyond a bound becomes that
    // bound. Text that is no whole int, such as ten, 2147483648 or 12x, gives the defaults 5 and
    // 76. The prefixes 0x and $ read as hexadecimal. The checks follow the lowest byte: 256 and
    // 512 leave it zero and give false, while 2, -1 and 0x101 give true. process is taken as read,
    // negative or hexadecimal, and is 0 when it is no number.
    const Case cases[] = {
        {"speed=0\r\npage=0", "1", "1", false, false, 0},
        {"speed=5000\r\npage=100", "1000", "76", false, false, 0},
        {"speed=-2147483648\r\npage=2147483647", "1", "76", false, false, 0},
        {"speed=0x10\r\npage=$1F", "16", "31", false, false, 0},
        {"speed=ten\r\npage=", "5", "76", false, false, 0},
        {"speed=2147483648\r\npage=12x", "5", "76", false, false, 0},
        {"quchong=2\r\nautosave=1", "5", "76", true, true, 0},
        {"quchong=256\r\nautosave=512", "5", "76", false, false, 0},
        {"quchong=-1\r\nautosave=0x101", "5", "76", true, true, 0},
        {"quchong=yes\r\nautosave=", "5", "76", false, false, 0},
        {"process=7", "5", "76", false, false, 7},
        {"process=-3", "5", "76", false, false, -3},
        {"process=0x10", "5", "76", false, false, 16},
        {"process=seven", "5", "76", false, false, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("t.ini"), "[Config]\r\n" + c.lines + "\r\n");
        FakeControls controls;
        int next = 99;
        LoadSettings(IniFile(dir.File("t.ini")), controls, next);
        EXPECT_EQ(controls.interval, c.interval) << c.lines;
        EXPECT_EQ(controls.pageLimit, c.pageLimit) << c.lines;
        EXPECT_EQ(controls.deduplicate, c.deduplicate) << c.lines;
        EXPECT_EQ(controls.autoSave, c.autoSave) << c.lines;
        EXPECT_EQ(next, c.next) << c.lines;
    }
}

TEST(Settings, SaveWritesAllSixKeysInOrder) {
    TempDir dir;
    IniFile ini(dir.File("tavrisk.ini"));
    FakeControls controls;
    controls.keywordFile = G("/home/用户/关键词.txt");
    controls.deduplicate = true;
    controls.autoSave = false;
    controls.interval = "8";
    controls.pageLimit = "76";
    int next = 13;
    SaveSettings(ini, controls, next);
    // A next of 13 is stored as 12 and stays 13 in memory; the keys go in this order into a new
    // section spelled [config].
    EXPECT_EQ(ReadFile(ini.FileName()), G("[config]\r\nfilename=/home/用户/关键词.txt\r\nprocess=12\r\nquchong=1\r\n"
                                          "autosave=0\r\nspeed=8\r\npage=76\r\n"));
    EXPECT_EQ(next, 13);
}

TEST(Settings, SaveWritesASpinEditAsItsFieldShowsItBroughtIntoItsRange) {
    struct Case {
        std::string interval;
        std::string pageLimit;
        std::string speedLine;
        std::string pageLine;
    };
    // Save clamps the text the way the spin edit shows it; empty or non-numeric text gives the
    // minimum 1, unlike Load, which gives the defaults.
    const Case cases[] = {
        {"5000", "100", "speed=1000", "page=76"},  // beyond the range: its bound
        {"99999", "77", "speed=1000", "page=76"},  {"0", "-4", "speed=1", "page=1"},
        {"-2147483648", "0", "speed=1", "page=1"}, {"1000", "76", "speed=1000", "page=76"},  // the bounds themselves
        {"1", "1", "speed=1", "page=1"},           {"", "abc", "speed=1", "page=1"},  // not a number: the minimum
        {"$10", "0x20", "speed=16", "page=32"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        IniFile ini(dir.File("t.ini"));
        FakeControls controls;
        controls.interval = c.interval;
        controls.pageLimit = c.pageLimit;
        int next = 1;
        SaveSettings(ini, controls, next);
        const std::string text = ReadFile(ini.FileName());
        // The surrounding CRLFs force a whole-line match, so speed=1 cannot match inside
        // speed=1000.
        EXPECT_NE(text.find("\r\n" + c.speedLine + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n" + c.pageLine + "\r\n"), std::string::npos) << text;
    }
}

TEST(Settings, ProgressSurvivesARestart) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    FakeControls controls;

    // First start without a file, saved at once: "process=0", and the
    // position offered next is 1.
    int next = 0;
    LoadSettings(IniFile(path), controls, next);
    IniFile ini(path);
    SaveSettings(ini, controls, next);
    EXPECT_EQ(IniFile(path).ReadString("config", "process", ""), "0");
    EXPECT_EQ(next, 1);

    // Start with process=7 and save twice without a search: both store 6, the
    // position in memory stays 7 until the restart gives 6.
    ini.WriteInteger("config", "process", 7);
    LoadSettings(IniFile(path), controls, next);
    EXPECT_EQ(next, 7);
    SaveSettings(ini, controls, next);
    SaveSettings(ini, controls, next);
    EXPECT_EQ(IniFile(path).ReadString("config", "process", ""), "6");
    EXPECT_EQ(next, 7);
    LoadSettings(IniFile(path), controls, next);
    EXPECT_EQ(next, 6);

    // A finished run over 20 keywords leaves the position at 20: the restart
    // offers 19, the last keyword.
    next = 20;
    SaveSettings(ini, controls, next);
    LoadSettings(IniFile(path), controls, next);
    EXPECT_EQ(next, 19);

    // Options changed after the last write are lost on a restart.
    controls.interval = "9";
    LoadSettings(IniFile(path), controls, next);
    EXPECT_EQ(controls.interval, "5");
}

TEST(Settings, TheSmallestLoadedPositionDoesNotWrapAround) {
    TempDir dir;
    IniFile ini(dir.File("t.ini"));
    FakeControls controls;
    // INT_MIN minus one is computed without wrapping and written as -2147483649; that is outside
    // int, so the load falls back to 0.
    int next = -2147483647 - 1;
    SaveSettings(ini, controls, next);
    EXPECT_EQ(ini.ReadString("config", "process", ""), "-2147483649");
    LoadSettings(ini, controls, next);
    EXPECT_EQ(next, 0);
}

TEST(Settings, SaveKeepsOtherSectionsKeysAndComments) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    WriteFile(path,
              "; my notes\r\n[engine]\r\nhost=127.0.0.1:8080\r\n\r\n[CONFIG]\r\nPROCESS=3\r\nextra=keep\r\n"
              "\r\n[tail]\r\nx=1\r\n");
    IniFile ini(path);
    FakeControls controls;
    controls.keywordFile = "/k.txt";
    controls.interval = "5";
    controls.pageLimit = "76";
    int next = 4;
    SaveSettings(ini, controls, next);
    EXPECT_EQ(ReadFile(path),
              "; my notes\r\n[engine]\r\nhost=127.0.0.1:8080\r\n\r\n[CONFIG]\r\nprocess=3\r\nextra=keep\r\n"
              "filename=/k.txt\r\nquchong=1\r\nautosave=1\r\nspeed=5\r\npage=76\r\n\r\n[tail]\r\nx=1\r\n");
    EXPECT_EQ(ReadSearchHost(ini), "127.0.0.1:8080");
}

TEST(Settings, SearchHostComesFromTheEngineSection) {
    // Section and key names match without case and the value is trimmed; an empty value, or a host
    // outside [engine], gives the default host.
    const std::pair<std::string, std::string> cases[] = {
        {"[engine]\r\nhost=127.0.0.1:39000\r\n", "127.0.0.1:39000"},
        {"[ENGINE]\r\nHost = mirror.example \r\n", "mirror.example"},
        {"[engine]\r\nhost=\r\n", "www.baidu.com"},
        {"[config]\r\nhost=other\r\n", "www.baidu.com"},
    };
    for (const auto& [text, host] : cases) {
        TempDir dir;
        WriteFile(dir.File("t.ini"), text);
        EXPECT_EQ(ReadSearchHost(IniFile(dir.File("t.ini"))), host) << text;
    }
}

TEST(Settings, APrivateWebViewIsAskedByANumberOtherThanZero) {
    // IniText parses from a string; only a number other than 0 turns the option on.
    const std::pair<std::string, bool> cases[] = {
        {"[web]\r\nprivate=1\r\n", true},    {"[WEB]\r\nPrivate = 2\r\n", true},   {"[web]\r\nprivate=0\r\n", false},
        {"[web]\r\nprivate=yes\r\n", false}, {"[engine]\r\nprivate=1\r\n", false}, {"", false},
    };
    for (const auto& [text, kept] : cases) {
        EXPECT_EQ(ReadPrivateWeb(IniText(text)), kept) << text;
    }
}

TEST(Settings, APathWithLineBreaksChangesNoOtherKey) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    WriteFile(path, "[engine]\r\nhost=h\r\n");
    IniFile ini(path);
    FakeControls controls;
    // Each CR or LF becomes a space, so CRLF gives two, and the trailing one is trimmed away. The
    // path stays a single value, and none of its pieces becomes a key or a section.
    controls.keywordFile = "/tmp/a\nprocess=50\r\n[engine]\r\nhost=evil\n";
    controls.interval = "5";
    controls.pageLimit = "76";
    int next = 3;
    SaveSettings(ini, controls, next);
    LoadSettings(ini, controls, next);
    // A next of 3 was stored as 2.
    EXPECT_EQ(next, 2);
    EXPECT_EQ(controls.keywordFile, "/tmp/a process=50  [engine]  host=evil");
    EXPECT_EQ(ReadSearchHost(ini), "h");
    EXPECT_EQ(ReadFile(path).find("\nhost=evil"), std::string::npos);
}

TEST(Settings, AFailedSaveStopsAtTheFailingKey) {
    TempDir dir;
    const std::string path = dir.File("t.ini");
    WriteFile(path, "[config]\r\nfilename=old\r\nprocess=5\r\nquchong=0\r\nautosave=0\r\nspeed=5\r\npage=76\r\n");
    IniFile ini(path);
    FakeControls controls;
    controls.keywordFile = "new";
    controls.interval = "9";
    controls.pageLimit = "9";
    int writes = 0;
    // Each key is written by its own atomic write, so failing the third, quchong, leaves filename
    // and process new and the later keys old.
    AtomicWriteTestHook::BeforeRename() = [&](const std::string&) {
        if (++writes == 3) {
            throw SystemError("disk full");
        }
    };
    int next = 0;
    try {
        SaveSettings(ini, controls, next);
        ADD_FAILURE();
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    AtomicWriteTestHook::BeforeRename() = nullptr;
    EXPECT_EQ(next, 1);  // the change before the writes stays
    EXPECT_EQ(ReadFile(path),
              "[config]\r\nfilename=new\r\nprocess=0\r\nquchong=0\r\nautosave=0\r\nspeed=5\r\npage=76\r\n");
}

TEST(Settings, AFolderThatCannotBeWrittenGivesTheMessageWithTheFullPath) {
    // New files cannot be created in /proc/, and the other folder does not exist; ErrorBoxText
    // ends the full-path message with a full stop.
    for (const std::string folder : {"/proc/", "/nonexistent-folder/"}) {
        IniFile ini(folder + "tavrisk.ini");
        FakeControls controls;
        int next = 2;
        try {
            SaveSettings(ini, controls, next);
            ADD_FAILURE() << folder;
        } catch (const SystemError& e) {
            EXPECT_EQ(ErrorBoxText(e.Message()), "Unable to write to " + folder + "tavrisk.ini.");
        }
    }
}

TEST(Settings, TheQueryAddressComesFromTheEngineSectionAndIsNeverWritten) {
    // The url is read from [engine] with names matched without case and the value trimmed; an
    // empty value, or a url in another section, gives an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"[engine]\r\nurl=https://{host}/s?wd={word}&pn={pn}\r\n", "https://{host}/s?wd={word}&pn={pn}"},
        {"[Engine]\r\nURL = http://{host}/baidu?word={word}&pn={pn} \r\nhost=h\r\n",
         "http://{host}/baidu?word={word}&pn={pn}"},
        {"[engine]\r\nurl=\r\n", ""},
        {"[config]\r\nurl=http://{host}/s?wd={word}&pn={pn}\r\n", ""},
    };
    for (const auto& [text, url] : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        WriteFile(dir.File("t.ini"), text);
        IniFile ini(dir.File("t.ini"));
        EXPECT_EQ(ReadQueryAddress(ini), url);
        // Saving the options leaves the section as it was.
        FakeControls controls;
        int next = 1;
        SaveSettings(ini, controls, next);
        EXPECT_EQ(ReadQueryAddress(ini), url);
        // The file still begins with its original text, so the save only added keys after it.
        EXPECT_EQ(ReadFile(dir.File("t.ini")).find(text), 0U);
    }
}

}  // namespace
}  // namespace tavrisk
