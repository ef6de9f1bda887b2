/*
 * Works out where the program keeps its settings, results journal, web profile and dialog start
 * folder. ObserveFilePlaces reads the file system and the environment into a FilePlacesFacts.
 * DecideFilePlaces turns those facts into a FilePlaces using nothing but its argument.
 * SeedSettingsFile then copies a settings file found beside an installed program into the user's
 * settings folder when none is there yet, making the folder through MakeFolders.
 */
#include "files/FilePlaces.h"

#include "files/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/StringList.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tavrisk {
namespace {

constexpr std::string_view kProgramFolderName = "tavrisk";

// An empty folder becomes "/", and "/home/u" becomes "/home/u/"; a path already ending in '/' is
// returned as it is.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// An XDG base folder, or fallback when the variable is unset, empty or
// relative (which the base-directory rules say to ignore).
std::string BaseFolder(const std::string& variable, const std::string& fallback) {
    // For example "/x" gives "/x/", while "cfg" or "" gives the fallback.
    return !variable.empty() && variable.front() == '/' ? WithSlash(variable) : fallback;
}

bool IsFolder(const std::string& path) {
    struct stat st = {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables both give "", so callers cannot tell them apart.
    return value != nullptr ? value : "";
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
            home = user->pw_dir;
        }
    }
    // "/" is the last resort when neither HOME nor the password database gives a home folder.
    return home.empty() ? "/" : home;
}

// The whole file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    try {
        // Returning true for every block asks for the whole file.
        ReadFileInBlocks(path, [&bytes](std::string_view block) {
            bytes.append(block);
            return true;
        });
    } catch (const SystemError&) {
        return false;
    }
    return true;
}

}  // namespace

FilePlaces PortablePlaces(const std::string& folder) {
    FilePlaces places;
    places.portable = true;
    places.settingsFolder = folder;
    // folder must end in '/'; the programFolder from ObserveFilePlaces always does.
    places.journalFolder = folder + "results";
    places.webFolder = folder + "web";
    places.dialogFolder = folder;
    return places;
}

FilePlaces DecideFilePlaces(const FilePlacesFacts& facts) {
    if (facts.programFolderWritable && !facts.installedTree) {
        return PortablePlaces(facts.programFolder);
    }
    // With HOME=/home/u and both XDG variables unset, settings go to /home/u/.config/tavrisk/ and
    // the journal to /home/u/.local/share/tavrisk/results.
    const std::string home = WithSlash(facts.home);
    const std::string config = BaseFolder(facts.xdgConfigHome, home + ".config/");
    const std::string data = BaseFolder(facts.xdgDataHome, home + ".local/share/");
    FilePlaces places;
    places.portable = false;
    places.settingsFolder = config + std::string(kProgramFolderName) + "/";
    if (facts.settingsFileBesideProgram) {
        // Only recorded here; SeedSettingsFile does the copying later.
        places.settingsSeed = facts.programFolder + facts.settingsFileName;
    }
    places.journalFolder = data + std::string(kProgramFolderName) + "/results";
    places.webFolder = data + std::string(kProgramFolderName) + "/web";
    places.dialogFolder = home;
    return places;
}

FilePlacesFacts ObserveFilePlaces(const std::string& executablePath, std::string_view installMarker) {
    FilePlacesFacts facts;
    const std::size_t slash = executablePath.rfind('/');
    // "/opt/t/bin/tavrisk" gives "/opt/t/bin/"; a bare "tavrisk" gives "./".
    facts.programFolder = slash == std::string::npos ? "./" : executablePath.substr(0, slash + 1);
    facts.programFolderWritable = access(facts.programFolder.c_str(), W_OK) == 0;
    // With programFolder "/opt/t/bin/", this checks "/opt/t/share/applications/<marker>", so the
    // tree is installed only when bin sits beside share.
    facts.installedTree = IsFile(facts.programFolder + "../share/applications/" + std::string(installMarker));
    facts.settingsFileName = SettingsFileNameOfExecutable(executablePath);
    facts.settingsFileBesideProgram = IsFile(facts.programFolder + facts.settingsFileName);
    facts.home = HomeFolder();
    facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    facts.xdgDataHome = Environment("XDG_DATA_HOME");
    return facts;
}

bool SeedSettingsFile(const FilePlaces& places, const std::string& settingsFileName) {
    const std::string target = places.settingsFolder + settingsFileName;
    // A target that exists in any form counts, so an existing settings file is never overwritten.
    if (places.settingsSeed.empty() || access(target.c_str(), F_OK) == 0) {
        return true;
    }
    std::string bytes;
    // The seed is read before the folder is made, so an unreadable seed leaves no new folder
    // behind.
    if (!ReadWholeFile(places.settingsSeed, bytes) || !MakeFolders(places.settingsFolder)) {
        return false;
    }
    try {
        WriteFileAtomically(target, bytes);
    } catch (const SystemError&) {
        return false;  // the first save reports the folder that cannot be written
    }
    return true;
}

bool MakeFolders(const std::string& folder, unsigned mode) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    // Each prefix ending before a '/', then the whole path.
    std::size_t end = folder.find('/', 1);
    for (;;) {
        // The whole path is the last part once nothing but slashes follows end. "/a/b" makes "/a"
        // with 0700, then "/a/b" with mode. With "/a/b/", the trailing slash makes "/a/b/" the
        // last part.
        const bool last = end == std::string::npos || folder.find_first_not_of('/', end) == std::string::npos;
        const std::string part = last ? folder : folder.substr(0, end);
        // A part that already exists is fine only if it is a folder; a file in the way gives
        // ENOTDIR.
        if (mkdir(part.c_str(), last ? mode : 0700) != 0) {
            const int error = errno;
            if (error != EEXIST) {
                return false;
            }
            if (!IsFolder(part)) {
                errno = ENOTDIR;
                return false;
            }
        }
        if (last) {
            return true;
        }
        end = folder.find('/', end + 1);
    }
}

}  // namespace tavrisk
