#include "qt/WebProfile.h"

#include "files/FilePlaces.h"
#include "qt/Texts.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineProfile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tavrisk::qt {
namespace {

// The storage name of the kept profile (Qt needs one to keep anything).
constexpr const char* kStorageName = "tavrisk";
// How long a kept profile is given to settle before its first page.
constexpr int kSettleMs = 1000;

}  // namespace

WebProfile::WebProfile(const std::string& folder) : folder_(folder) {
    if (!folder.empty()) {
        if (!MakeFolders(folder)) {
            why_ = Private::Unusable;
        } else {
            lock_ = open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lock_ < 0) {
                why_ = Private::Unusable;
            } else if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
                why_ = errno == EWOULDBLOCK ? Private::InUse : Private::Unusable;
                close(lock_);
                lock_ = -1;
            } else {
                why_ = Private::No;
            }
        }
    }
    if (why_ != Private::No) {
        // The engine's own profile: off the record, its cache in memory only,
        // and untouched, since a change to a profile's settings restarts its
        // network side.
        profile_ = QWebEngineProfile::defaultProfile();
        return;
    }
    // A name of its own for each profile a process opens: the engine keeps a
    // released profile's name in use for a while.
    static int opened = 0;
    profile_ = new QWebEngineProfile(QString::fromLatin1(kStorageName) + QString::number(++opened));
    // Every setting before the first page: each change restarts the
    // profile's network side.
    profile_->setPersistentStoragePath(PathToQs(folder));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    // Each setting above restarts the profile's network side in the
    // background, and a page asked for before that has finished may never
    // load (Qt WebEngine 6.4, about one first start in two). Nothing tells
    // when it has finished: the events of a moment are let through first.
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
}

WebProfile::~WebProfile() {
    if (why_ == Private::No) {
        delete profile_;
    }
    if (lock_ >= 0) {
        close(lock_);  // releases the lock
    }
}

std::string WebProfileFolder(const std::string& executablePath) {
    return DecideFilePlaces(ObserveFilePlaces(executablePath, TAVRISK_APP_ID ".desktop")).webFolder;
}

}  // namespace tavrisk::qt
