/*
 * Tests how DecideFilePlaces turns facts about the program's folder, the home folder and the XDG
 * variables into settings, journal, web and dialog folders, and how ObserveFilePlaces gathers
 * those facts from the disk and the environment. They also cover SeedSettingsFile, which copies a
 * settings file beside the program into the user's settings folder, and MakeFolders, which makes
 * nested folders. Facts and Places build the inputs and expected outputs for the rule table.
 * EnvironmentGuard lets a test change HOME and the XDG variables and puts them back when it ends.
 */
#include "files/FilePlaces.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One row of the rule table: a label printed with any failed check, the facts handed to
// DecideFilePlaces and the places it must return.
struct PlacesCase {
    const char* name;
    FilePlacesFacts facts;
    FilePlaces expected;
};

// The settings file name is fixed at "tavrisk.ini". An empty config or data string stands for an
// unset XDG variable, and every case shares one home unless it passes its own.
FilePlacesFacts Facts(const std::string& folder, bool writable, bool installed, bool beside,
                      const std::string& config = "", const std::string& data = "",
                      const std::string& home = "/home/li") {
    FilePlacesFacts facts;
    facts.programFolder = folder;
    facts.programFolderWritable = writable;
    facts.installedTree = installed;
    facts.settingsFileName = "tavrisk.ini";
    facts.settingsFileBesideProgram = beside;
    facts.home = home;
    facts.xdgConfigHome = config;
    facts.xdgDataHome = data;
    return facts;
}

// webFolder is left unset because the loop derives the expected web folder from the journal
// folder.
FilePlaces Places(bool portable, const std::string& settings, const std::string& seed, const std::string& journal,
                  const std::string& dialogs) {
    FilePlaces places;
    places.portable = portable;
    places.settingsFolder = settings;
    places.settingsSeed = seed;
    places.journalFolder = journal;
    places.dialogFolder = dialogs;
    return places;
}

// A writable program folder outside an installed tree makes the copy portable, with every place
// under that folder and the XDG variables ignored. A read-only folder or an installed tree uses
// the home defaults. An absolute XDG variable replaces only its own base, and relative ones are
// dropped.
TEST(FilePlaces, TheRuleOverProgramFolderXdgVariablesAndASettingsFileBeside) {
    const FilePlaces portable = Places(true, "/srv/t/", "", "/srv/t/results", "/srv/t/");
    const FilePlaces homeDefaults =
        Places(false, "/home/li/.config/tavrisk/", "", "/home/li/.local/share/tavrisk/results", "/home/li/");
    FilePlaces seeded = homeDefaults;
    // The seed is the program folder joined with the settings file name: "/usr/bin/" and
    // "tavrisk.ini" give "/usr/bin/tavrisk.ini". The folders stay the home defaults.
    seeded.settingsSeed = "/usr/bin/tavrisk.ini";
    const PlacesCase cases[] = {
        {"writable copy keeps everything beside itself", Facts("/srv/t/", true, false, false), portable},
        {"writable copy with its settings file", Facts("/srv/t/", true, false, true), portable},
        {"writable copy ignores the XDG variables", Facts("/srv/t/", true, false, false, "/x/cfg", "/x/data"),
         portable},
        {"read-only folder, XDG unset", Facts("/usr/bin/", false, true, false), homeDefaults},
        {"read-only folder outside an installed tree", Facts("/media/cd/", false, false, false), homeDefaults},
        {"installed tree that root may write", Facts("/usr/bin/", true, true, false), homeDefaults},
        {"XDG variables set", Facts("/usr/bin/", false, true, false, "/x/cfg", "/x/data"),
         Places(false, "/x/cfg/tavrisk/", "", "/x/data/tavrisk/results", "/home/li/")},
        {"XDG variables with trailing slash", Facts("/usr/bin/", false, true, false, "/x/cfg/", "/x/data/"),
         Places(false, "/x/cfg/tavrisk/", "", "/x/data/tavrisk/results", "/home/li/")},
        {"relative XDG variables are ignored", Facts("/usr/bin/", false, true, false, "cfg", "./data"), homeDefaults},
        {"only one XDG variable set", Facts("/usr/bin/", false, true, false, "", "/x/data"),
         Places(false, "/home/li/.config/tavrisk/", "", "/x/data/tavrisk/results", "/home/li/")},
        {"home with trailing slash", Facts("/usr/bin/", false, true, false, "", "", "/home/li/"), homeDefaults},
        {"settings file beside a read-only program seeds the user's", Facts("/usr/bin/", false, true, true), seeded},
    };
    for (const PlacesCase& c : cases) {
        const FilePlaces got = DecideFilePlaces(c.facts);
        EXPECT_EQ(got.portable, c.expected.portable) << c.name;
        EXPECT_EQ(got.settingsFolder, c.expected.settingsFolder) << c.name;
        EXPECT_EQ(got.settingsSeed, c.expected.settingsSeed) << c.name;
        // The web check below cuts the 7 letters of "results" off the expected journal path, so
        // "/srv/t/results" gives "/srv/t/web".
        EXPECT_EQ(got.journalFolder, c.expected.journalFolder) << c.name;
        // The web profile is the journal's sibling.
        EXPECT_EQ(got.webFolder, c.expected.journalFolder.substr(0, c.expected.journalFolder.size() - 7) + "web")
            << c.name;
        EXPECT_EQ(got.dialogFolder, c.expected.dialogFolder) << c.name;
    }
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    // emplace does not replace a key that is already there, so only the first Set of a name
    // records its value from before the test. A later Set of the same name cannot overwrite that
    // saved value. A null value unsets the variable rather than setting it empty.
    void Set(const char* name, const char* value) {
        if (saved_.emplace(name, Old(name)).second) {
            order_.push_back(name);
        }
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // Walks the names in the order they were first set. A variable that had no value before the
    // test is unset again, not left as an empty string.
    ~EnvironmentGuard() {
        for (const std::string& name : order_) {
            const std::optional<std::string>& old = saved_.at(name);
            if (old) {
                setenv(name.c_str(), old->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // Returns nullopt for an unset variable, so it can be told apart from one set to "".
    static std::optional<std::string> Old(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    // Maps each changed variable to its value from before the test, with nullopt when it was
    // unset.
    std::map<std::string, std::optional<std::string>> saved_;
    // Holds each name once, in the order of its first Set, for the destructor to walk.
    std::vector<std::string> order_;
};

// The installed-tree marker is looked for as share/applications/<marker name> beside the program's
// bin folder. The first observation runs before the marker file and the settings file exist.
TEST(FilePlaces, ObservesTheInstalledTreeTheSettingsFileAndTheEnvironment) {
    TempDir dir;
    ASSERT_TRUE(MakeFolders(dir.File("bin")) && MakeFolders(dir.File("share/applications")));
    WriteFile(dir.File("bin/tavrisk"), "");
    EnvironmentGuard environment;
    environment.Set("HOME", "/home/li");
    environment.Set("XDG_CONFIG_HOME", "/x/cfg");
    environment.Set("XDG_DATA_HOME", nullptr);

    FilePlacesFacts facts = ObserveFilePlaces(dir.File("bin/tavrisk"), "t.desktop");
    EXPECT_EQ(facts.programFolder, dir.File("bin/"));
    // Compared against access() rather than true, so the check also holds for root or on a
    // temporary folder that is read-only.
    EXPECT_EQ(facts.programFolderWritable, access(dir.File("bin").c_str(), W_OK) == 0);
    EXPECT_FALSE(facts.installedTree);
    EXPECT_EQ(facts.settingsFileName, "tavrisk.ini");
    EXPECT_FALSE(facts.settingsFileBesideProgram);
    EXPECT_EQ(facts.home, "/home/li");
    EXPECT_EQ(facts.xdgConfigHome, "/x/cfg");
    // An unset XDG_DATA_HOME is observed as an empty string.
    EXPECT_EQ(facts.xdgDataHome, "");

    WriteFile(dir.File("share/applications/t.desktop"), "");
    WriteFile(dir.File("bin/tavrisk.ini"), "");
    facts = ObserveFilePlaces(dir.File("bin/tavrisk"), "t.desktop");
    EXPECT_TRUE(facts.installedTree);
    EXPECT_TRUE(facts.settingsFileBesideProgram);
    // A folder in the marker's place does not count.
    EXPECT_FALSE(ObserveFilePlaces(dir.File("bin/tavrisk"), "").installedTree);

    // With HOME set but empty, the home comes from the password database entry of the current
    // user.
    environment.Set("HOME", "");
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(ObserveFilePlaces(dir.File("bin/tavrisk"), "t.desktop").home, user->pw_dir);
}

// The seed must be copied byte for byte, including its CRLF line ends. Every missing level of the
// settings folder is made, and a settings file already there is never overwritten.
TEST(FilePlaces, SeedIsCopiedOnceWithEveryLineAndFoldersMadeAsNeeded) {
    TempDir dir;
    ASSERT_TRUE(MakeFolders(dir.File("bin")));
    const std::string seedText = "[config]\r\nspeed=8\r\n[engine]\r\nhost=127.0.0.1:4567\r\n";
    WriteFile(dir.File("bin/tavrisk.ini"), seedText);
    FilePlaces places = Places(false, dir.File("home/.config/tavrisk/"), dir.File("bin/tavrisk.ini"),
                               dir.File("home/.local/share/tavrisk/results"), dir.File("home/"));

    ASSERT_TRUE(SeedSettingsFile(places, "tavrisk.ini"));
    EXPECT_EQ(ReadFile(dir.File("home/.config/tavrisk/tavrisk.ini")), seedText);

    // The user's own file, once there, is never replaced by the seed.
    WriteFile(dir.File("home/.config/tavrisk/tavrisk.ini"), "[config]\r\nspeed=9\r\n");
    ASSERT_TRUE(SeedSettingsFile(places, "tavrisk.ini"));
    EXPECT_EQ(ReadFile(dir.File("home/.config/tavrisk/tavrisk.ini")), "[config]\r\nspeed=9\r\n");

    // No seed: nothing is made.
    places.settingsSeed.clear();
    places.settingsFolder = dir.File("other/tavrisk/");
    // An empty seed counts as success and must not even make the settings folder.
    EXPECT_TRUE(SeedSettingsFile(places, "tavrisk.ini"));
    EXPECT_FALSE(FileExists(dir.File("other")));

    // A seed that cannot be read, or a folder that cannot be made.
    places.settingsSeed = dir.File("bin/missing.ini");
    // A seed that cannot be read fails before any folder is made, so other/ still does not exist.
    EXPECT_FALSE(SeedSettingsFile(places, "tavrisk.ini"));
    EXPECT_FALSE(FileExists(dir.File("other")));
    WriteFile(dir.File("file"), "");
    places.settingsSeed = dir.File("bin/tavrisk.ini");
    // The plain file "file" stands where a folder level must go, so making the settings folder
    // fails.
    places.settingsFolder = dir.File("file/tavrisk/");
    EXPECT_FALSE(SeedSettingsFile(places, "tavrisk.ini"));
}

// Doubled slashes and a trailing slash on a folder that already exists are both accepted.
TEST(FilePlaces, MakeFoldersMakesEveryMissingLevelAndRefusesAFileInTheWay) {
    TempDir dir;
    EXPECT_TRUE(MakeFolders(dir.File("a/b/c")));
    EXPECT_TRUE(MakeFolders(dir.File("a/b/c/")));  // already there, trailing slash
    EXPECT_TRUE(MakeFolders(dir.File("a//b/d")));
    // Writing a file inside a/b/c shows that the path was made as a folder.
    WriteFile(dir.File("a/b/c/x"), "");
    EXPECT_TRUE(FileExists(dir.File("a/b/d")));

    WriteFile(dir.File("f"), "");
    // errno is cleared first so the check proves MakeFolders itself reported ENOTDIR. That holds
    // both when the file is a parent level and when it is the target itself.
    errno = 0;
    EXPECT_FALSE(MakeFolders(dir.File("f/g")));
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_FALSE(MakeFolders(dir.File("f")));
    EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
}  // namespace tavrisk
