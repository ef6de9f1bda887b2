#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

// What start-up finds out about the program and the user, from which the
// places of the program's files follow. Folders are file-system bytes.
struct FilePlacesFacts {
    std::string programFolder;           // the executable's folder, with trailing '/'
    bool programFolderWritable = false;  // the user may create files in it
    // The program lies in an installed tree: <prefix>/bin beside
    // <prefix>/share/applications/ holding the program's desktop entry.
    bool installedTree = false;
    std::string settingsFileName;            // the settings file's name (files/Settings rule)
    bool settingsFileBesideProgram = false;  // programFolder holds settingsFileName
    std::string home;                        // $HOME
    std::string xdgConfigHome;               // $XDG_CONFIG_HOME, empty when not set
    std::string xdgDataHome;                 // $XDG_DATA_HOME, empty when not set
};

// Where the program keeps its files for the whole run.
struct FilePlaces {
    // Everything beside the program (a copy the user unpacked or built).
    bool portable = true;
    // Folder of the settings file, with trailing '/'; the file is this
    // folder followed by the settings file's name.
    std::string settingsFolder;
    // A settings file to start from while settingsFolder holds none yet (the
    // one beside an installed program), or empty.
    std::string settingsSeed;
    // The results journal folder, without trailing '/'.
    std::string journalFolder;
    // The web view's profile folder (cookies), without trailing '/'.
    std::string webFolder;
    // Where the import and keyword-builder dialogs open, with trailing '/'.
    std::string dialogFolder;
};

// Every file beside folder (given with trailing '/').
FilePlaces PortablePlaces(const std::string& folder);

// The one rule. A program whose folder the user may write, and which is not
// an installed tree, keeps everything beside itself. Any other program keeps
// its settings in $XDG_CONFIG_HOME/tavrisk/ (default ~/.config/tavrisk/), its
// journal in $XDG_DATA_HOME/tavrisk/results and its web profile in
// $XDG_DATA_HOME/tavrisk/web (default ~/.local/share/tavrisk/),
// and opens its dialogs in the home folder; a settings file found beside it
// becomes the seed of the user's own. An XDG variable that is not an
// absolute path counts as not set.
FilePlaces DecideFilePlaces(const FilePlacesFacts& facts);

// Gathers the facts for the executable at executablePath from the file
// system and the environment. installMarker is the desktop entry's file name
// ("<id>.desktop") that an installed tree holds in share/applications/. An
// unset or empty HOME falls back to the password database's home folder.
FilePlacesFacts ObserveFilePlaces(const std::string& executablePath, std::string_view installMarker);

// Copies places.settingsSeed to the settings file when there is a seed and
// no settings file yet, making the folder first. Gives false when the copy
// was needed and failed; the program then starts from the default options.
bool SeedSettingsFile(const FilePlaces& places, const std::string& settingsFileName);

// Makes folder and its missing parents (parents 0700, folder itself with
// mode). Gives false with errno set when one cannot be made or a part of the
// path is not a folder.
bool MakeFolders(const std::string& folder, unsigned mode = 0700);

}  // namespace tavrisk
