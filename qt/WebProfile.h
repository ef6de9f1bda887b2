#pragma once

#include <string>

class QWebEngineProfile;

namespace tavrisk::qt {

// The web engine profile behind a program's web view.
// - Given a folder, the profile keeps its cookies there, session cookies
//   too, so that the engine meets a known browser at the next start and a
//   verification passed once is not asked again. It keeps no HTTP cache, on
//   disk or in memory: a result page served from a cache would be a request
//   the engine never saw and a number never refreshed.
// - The web engine allows one process per profile folder. The folder is
//   locked (flock on the file "lock" in it) for as long as this object
//   lives; while another process holds it, or when it cannot be made, the
//   profile is private instead (as below) and Why() tells so.
// - Given no folder, the profile is private: the engine's default profile,
//   off the record, whose cache is in memory only; nothing outlives the
//   process.
// Opening a kept profile takes a second (an event loop runs meanwhile).
// Every page made with Profile() must be gone before this object is.
class WebProfile {
public:
    enum class Private {
        No,        // kept in the folder
        Asked,     // no folder was given
        InUse,     // another process holds the folder
        Unusable,  // the folder or its lock file cannot be made
    };

    explicit WebProfile(const std::string& folder);
    ~WebProfile();
    WebProfile(const WebProfile&) = delete;
    WebProfile& operator=(const WebProfile&) = delete;

    [[nodiscard]] QWebEngineProfile* Profile() const { return profile_; }
    [[nodiscard]] Private Why() const { return why_; }
    [[nodiscard]] const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    QWebEngineProfile* profile_ = nullptr;
    Private why_ = Private::Asked;
    int lock_ = -1;
};

// Where the program at executablePath keeps its web profile: the folder "web"
// beside it in a portable copy, else $XDG_DATA_HOME/tavrisk/web (the rule of
// files/FilePlaces).
std::string WebProfileFolder(const std::string& executablePath);

}  // namespace tavrisk::qt
