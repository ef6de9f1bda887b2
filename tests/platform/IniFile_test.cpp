#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using test::FileExists;
using test::G;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string ValueOf(std::string_view text, std::string_view section, std::string_view key) {
    std::string value;
    return FindIniValue(text, section, key, value) ? value : "<missing>";
}

TEST(IniFile, FindsValuesByTheFormatRules) {
    const std::string text =
        "; comment=1\r\n"
        "top=0\r\n"
        "[other]\r\n"
        "speed=111\r\n"
        "  [ Config ]  \r\n"
        "  Speed  =  8  \r\n"
        "speed=9\r\n"
        "quoted=\"a b\"\r\n"
        "single='x'\r\n"
        "half=\"x\r\n"
        ";page=3\r\n"
        "no equals sign\r\n"
        "empty=\r\n"
        "lf=1\n"
        "cr=2\r"
        "path=D:\\a=b\r\n"
        "[config]\r\n"
        "page=44\r\n"
        "[last]\r\n"
        "k=v";
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"config", "speed", "8"},  // names ignore case and blanks; first key wins
        {"CONFIG", "SPEED", "8"},
        {"other", "speed", "111"},
        {"config", "quoted", "a b"},  // one pair of quotes removed
        {"config", "single", "x"},
        {"config", "half", "\"x"},
        {"config", "page", "<missing>"},  // commented out; the second [config] is not read
        {"config", "empty", ""},
        {"config", "lf", "1"},
        {"config", "cr", "2"},
        {"config", "path", "D:\\a=b"},  // the first "=" splits
        {"config", "no equals sign", "<missing>"},
        {"config", "top", "<missing>"},  // keys before any section belong to none
        {"last", "k", "v"},
        {"missing", "k", "<missing>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueOf(text, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(IniFile, FoldsOnlyAsciiLettersInNames) {
    // 0xB0 0x41 and 0xB0 0x61 are two different Chinese characters.
    const std::string text = "[s]\r\n\xB0\x41=1\r\nAb=2\r\n";
    EXPECT_EQ(ValueOf(text, "S", "\xB0\x41"), "1");
    EXPECT_EQ(ValueOf(text, "s", "\xB0\x61"), "<missing>");
    EXPECT_EQ(ValueOf(text, "s", "aB"), "2");
}

TEST(IniFile, WritingANewFileKeepsTheOrderOfWrites) {
    TempDir dir;
    IniFile ini(dir.File("t.ini"));
    ini.WriteString("config", "filename", G("D:\\数据\\列表.txt"));
    ini.WriteInteger("config", "process", 12);
    ini.WriteInteger("config", "speed", -8);
    ini.WriteString("engine", "host", "127.0.0.1:8080");
    EXPECT_EQ(ReadFile(ini.FileName()), G("[config]\r\nfilename=D:\\数据\\列表.txt\r\nprocess=12\r\nspeed=-8\r\n"
                                          "[engine]\r\nhost=127.0.0.1:8080\r\n"));
    EXPECT_EQ(ini.ReadString("config", "filename", "x"), G("D:\\数据\\列表.txt"));
    EXPECT_EQ(ini.ReadInteger("config", "speed", 5), -8);
}

TEST(IniFile, AWriteChangesOnlyItsOwnLine) {
    const std::string before =
        "; settings of the tool\r\n"
        "[Other]\n"
        "speed=3\n"
        "\r\n"
        "[CONFIG]\r\n"
        "Speed = 8 \r\n"
        "quchong=1\r\n"
        "\r\n"
        "; the engine\r\n"
        "[engine]\r\n"
        "host=h";
    struct Case {
        std::string name;
        std::string section;
        std::string key;
        std::string after;
    };
    const Case cases[] = {
        {"existing key, other spelling", "config", "speed",
         "; settings of the tool\r\n[Other]\nspeed=3\n\r\n[CONFIG]\r\nspeed=20\r\nquchong=1\r\n\r\n"
         "; the engine\r\n[engine]\r\nhost=h"},
        {"new key after the section's last key", "config", "page",
         "; settings of the tool\r\n[Other]\nspeed=3\n\r\n[CONFIG]\r\nSpeed = 8 \r\nquchong=1\r\npage=20\r\n\r\n"
         "; the engine\r\n[engine]\r\nhost=h"},
        {"new key after a last line without line end", "engine", "port",
         "; settings of the tool\r\n[Other]\nspeed=3\n\r\n[CONFIG]\r\nSpeed = 8 \r\nquchong=1\r\n\r\n"
         "; the engine\r\n[engine]\r\nhost=h\r\nport=20\r\n"},
        {"new section at the end", "new", "k",
         "; settings of the tool\r\n[Other]\nspeed=3\n\r\n[CONFIG]\r\nSpeed = 8 \r\nquchong=1\r\n\r\n"
         "; the engine\r\n[engine]\r\nhost=h\r\n[new]\r\nk=20\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("t.ini"), before);
        IniFile ini(dir.File("t.ini"));
        ini.WriteInteger(c.section, c.key, 20);
        EXPECT_EQ(ReadFile(ini.FileName()), c.after) << c.name;
    }
    // A section with no keys yet takes the key right after its header.
    EXPECT_EQ(SetIniValue("[a]\r\n\r\n[b]\r\n", "A", "k", "1"), "[a]\r\nk=1\r\n\r\n[b]\r\n");
}

TEST(IniFile, ALineBreakInAValueNeverMakesAnotherLine) {
    TempDir dir;
    WriteFile(dir.File("t.ini"), "[config]\r\nfilename=old\r\nprocess=6\r\n");
    IniFile ini(dir.File("t.ini"));
    ini.WriteString("config", "filename", "/home/u/a\r\n[config]\nprocess=99\r[engine]\r\nhost=evil");
    EXPECT_EQ(ReadFile(ini.FileName()),
              "[config]\r\nfilename=/home/u/a  [config] process=99 [engine]  host=evil\r\nprocess=6\r\n");
    EXPECT_EQ(ini.ReadInteger("config", "process", 0), 6);
    EXPECT_EQ(ini.ReadString("engine", "host", "none"), "none");
    EXPECT_EQ(ini.ReadString("config", "filename", ""), "/home/u/a  [config] process=99 [engine]  host=evil");
}

TEST(IniFile, ReadsIntegersByTheNumberRule) {
    struct Case {
        std::string value;
        int expected;
    };
    const Case cases[] = {
        {"0x10", 16},
        {"ten", 5},
        {"", 5},
        {"$1F", 31},
        {"-1", -1},
        {"2147483648", 5},
        {"-2147483648", -2147483647 - 1},
        {" 12 ", 12},
        {"12abc", 5},
        {"\"7\"", 7},
    };
    TempDir dir;
    IniFile ini(dir.File("t.ini"));
    for (const auto& c : cases) {
        WriteFile(ini.FileName(), "[config]\r\nspeed=" + c.value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("config", "speed", 5), c.expected) << c.value;
    }
}

TEST(IniFile, CutsLongTextValues) {
    TempDir dir;
    IniFile ini(dir.File("t.ini"));
    ini.WriteString("config", "filename", std::string(3000, 'a'));
    EXPECT_EQ(ini.ReadString("config", "filename", ""), std::string(IniFile::kMaxValueLength, 'a'));
    ini.WriteString("config", "filename", std::string(IniFile::kMaxValueLength, 'b'));
    EXPECT_EQ(ini.ReadString("config", "filename", ""), std::string(IniFile::kMaxValueLength, 'b'));
}

TEST(IniFile, GivesTheDefaultWhenTheFileCannotBeRead) {
    TempDir dir;
    EXPECT_EQ(IniFile(dir.File("none.ini")).ReadString("config", "filename", "d"), "d");
    EXPECT_EQ(IniFile(dir.File("none.ini")).ReadInteger("config", "speed", 5), 5);
    EXPECT_EQ(IniFile(dir.Path()).ReadInteger("config", "speed", 5), 5);  // a folder
    EXPECT_FALSE(FileExists(dir.File("none.ini")));                       // reading creates nothing
}

void ExpectUnableToWrite(const std::string& path) {
    IniFile ini(path);
    try {
        ini.WriteInteger("config", "speed", 1);
        ADD_FAILURE() << path;
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
}

TEST(IniFile, AFailedWriteRaisesUnableToWriteWithThePath) {
    TempDir dir;
    ExpectUnableToWrite(dir.File("missing/t.ini"));
    WriteFile(dir.File("plain"), "x");
    ExpectUnableToWrite(dir.File("plain/t.ini"));
    ExpectUnableToWrite("/proc/t.ini");  // a folder not even root can write to
    if (geteuid() != 0) {                // root writes into any folder
        ASSERT_EQ(mkdir(dir.File("ro").c_str(), 0555), 0);
        ExpectUnableToWrite(dir.File("ro/t.ini"));
    }
    // A read-only file in a writable folder stays as it is, for root too.
    WriteFile(dir.File("locked.ini"), "[config]\r\nspeed=8\r\n");
    ASSERT_EQ(chmod(dir.File("locked.ini").c_str(), 0444), 0);
    ExpectUnableToWrite(dir.File("locked.ini"));
    EXPECT_EQ(ReadFile(dir.File("locked.ini")), "[config]\r\nspeed=8\r\n");
}

// A settings file linked to a device (the usual way to keep a program from
// saving) or to a pipe is neither read nor replaced.
TEST(IniFile, ALinkToADeviceOrAPipeIsNeitherReadNorReplaced) {
    TempDir dir;
    std::vector<std::string> targets = {dir.File("fifo")};
    ASSERT_EQ(mkfifo(targets[0].c_str(), 0666), 0);
    const bool haveDevice = test::MakeNullDevice(dir.File("null"));
    if (haveDevice) {
        targets.push_back(dir.File("null"));
    }
    for (const auto& target : targets) {
        const std::string link = dir.File("t.ini");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
        // A pipe with no writer would block a reader that opened it.
        EXPECT_EQ(IniFile(link).ReadInteger("config", "speed", 5), 5) << target;
        ExpectUnableToWrite(link);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << target;
        EXPECT_FALSE(std::filesystem::is_regular_file(target)) << target;
    }
    if (!haveDevice) {
        GTEST_SKIP() << "device nodes cannot be made here (needs root)";
    }
}

std::string KeyName(const char* stem, int child, int i = -1) {
    std::string name(stem);
    name.append(std::to_string(child));
    if (i >= 0) {
        name.append("_").append(std::to_string(i));
    }
    return name;
}

// Two processes writing keys at once: each key write reads the file and
// renames a new one over it, so without a lock around both one process
// would undo the other's write. Every key must land.
TEST(IniFile, TwoProcessesWritingAtOnceLoseNoKey) {
    // A memory file system where there is one: the test is about the
    // interleaving, not about flushing to disk.
    std::string folder = std::filesystem::exists("/dev/shm") ? "/dev/shm/tavrisk-ini-XXXXXX" : "";
    TempDir fallback;
    if (folder.empty() || mkdtemp(folder.data()) == nullptr) {
        folder = fallback.Path();
    }
    const std::string path = folder + "/tavrisk.ini";
    WriteFile(path, "; shared\r\n[config]\r\nspeed=8\r\n");
    constexpr int kWrites = 300;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            IniFile ini(path);
            const std::string section = child == 0 ? "config" : "other";
            for (int i = 0; i < kWrites; ++i) {
                ini.WriteInteger(section, KeyName("k", child, i), i);
                ini.WriteInteger("config", KeyName("last", child), i);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniText text = IniFile(path).Read();
    int lost = 0;
    for (int child = 0; child < 2; ++child) {
        const std::string section = child == 0 ? "config" : "other";
        for (int i = 0; i < kWrites; ++i) {
            lost += text.ReadInteger(section, KeyName("k", child, i), -1) != i ? 1 : 0;
        }
        EXPECT_EQ(text.ReadInteger("config", KeyName("last", child), -1), kWrites - 1);
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(text.ReadInteger("config", "speed", -1), 8);
    if (folder != fallback.Path()) {
        std::filesystem::remove_all(folder);
    }
}

// The message of a key write that fails; empty when it works.
std::string ErrorOfWrite(IniFile& ini) {
    try {
        ini.WriteInteger("config", "speed", 9);
    } catch (const SystemError& e) {
        return e.Message();
    }
    return {};
}

// Another process holding the settings lock (stuck, or stopped) once froze
// the window for as long as it held it. The write waits a bounded time, then
// fails with the usual message; once the lock is free, writes work again.
TEST(IniFile, ALockHeldByAnotherProcessIsWaitedForABoundedTime) {
    TempDir dir;
    const std::string path = dir.File("tavrisk.ini");
    WriteFile(path, "[config]\r\nspeed=8\r\n");
    const int other = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    int pauses = 0;
    IniFileTestHook::LockPause() = [&] { return ++pauses < 5; };
    alarm(60);  // a write that waits without limit ends the test here
    IniFile ini(path);
    const std::string error = ErrorOfWrite(ini);
    alarm(0);
    EXPECT_EQ(error, "Unable to write to " + path);
    EXPECT_EQ(pauses, 5);
    EXPECT_EQ(ReadFile(path), "[config]\r\nspeed=8\r\n");
    close(other);
    ini.WriteInteger("config", "speed", 9);
    IniFileTestHook::LockPause() = nullptr;
    EXPECT_EQ(ReadFile(path), "[config]\r\nspeed=9\r\n");
    EXPECT_EQ(pauses, 5);  // a free lock is taken at the first try
}

// A lock file planted as a link (or anything but a regular file) is never
// followed or used: the write names that file and says what to do, and
// neither the settings nor the link's target change.
TEST(IniFile, ALockFileThatIsALinkOrNoFileIsNamedAsTheFault) {
    const auto plantLink = [](const std::string& lock, const std::string& target) {
        WriteFile(target, "someone else's");
        ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    };
    const auto plantDanglingLink = [](const std::string& lock, const std::string& target) {
        ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    };
    const auto plantFolder = [](const std::string& lock, const std::string& /*target*/) {
        ASSERT_EQ(mkdir(lock.c_str(), 0755), 0);
    };
    const auto plantPipe = [](const std::string& lock, const std::string& /*target*/) {
        ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
    };
    const std::function<void(const std::string&, const std::string&)> plants[] = {plantLink, plantDanglingLink,
                                                                                  plantFolder, plantPipe};
    for (std::size_t i = 0; i < std::size(plants); ++i) {
        SCOPED_TRACE(i);
        TempDir dir;
        const std::string path = dir.File("tavrisk.ini");
        const std::string lock = path + ".lock";
        WriteFile(path, "[config]\r\nspeed=8\r\n");
        plants[i](lock, dir.File("target"));
        IniFile ini(path);
        const std::string error = ErrorOfWrite(ini);
        EXPECT_EQ(error, "The settings cannot be saved: " + lock +
                             " is a link or no regular file. Remove it, and the next save makes it anew.");
        EXPECT_EQ(ReadFile(path), "[config]\r\nspeed=8\r\n");
        if (i == 0) {
            EXPECT_EQ(ReadFile(dir.File("target")), "someone else's");
        }
        if (i == 1) {
            EXPECT_FALSE(FileExists(dir.File("target")));
        }
    }
}

TEST(IniFile, PathsInTheMessageAreShownInGbk) {
    TempDir dir;
    const std::string path = dir.File("缺少/设置.ini");
    IniFile ini(path);
    try {
        ini.WriteString("config", "filename", "x");
        FAIL();
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + G(path));
    }
}

TEST(IniFile, AnInterruptedWriteLeavesTheOldFileWhole) {
    struct Crash {};
    TempDir dir;
    const std::string old = "; mine\r\n[config]\r\nprocess=6\r\nspeed=8\r\n";
    WriteFile(dir.File("t.ini"), old);
    IniFile ini(dir.File("t.ini"));
    std::string tempSeen;
    AtomicWriteTestHook::BeforeRename() = [&](const std::string& temp) {
        tempSeen = temp;
        EXPECT_EQ(ReadFile(temp), "; mine\r\n[config]\r\nprocess=7\r\nspeed=8\r\n");
        throw Crash{};
    };
    EXPECT_THROW(ini.WriteInteger("config", "process", 7), Crash);
    AtomicWriteTestHook::BeforeRename() = nullptr;
    EXPECT_EQ(ReadFile(dir.File("t.ini")), old);
    EXPECT_FALSE(tempSeen.empty());
    EXPECT_FALSE(FileExists(tempSeen));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "t.ini" || name == "t.ini.lock") << "left behind: " << name;
    }
}

}  // namespace
}  // namespace tavrisk
