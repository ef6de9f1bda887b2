#pragma once

#include "harvest/RunState.h"
#include "platform/RunLock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrisk {

// A run's state kept in its file while the run lives: the locks on the state
// and on the output file, the place to resume at, and the state made durable
// after each page (only after that page's numbers are in the output file).
class RunKeeper {
public:
    // A reason to refuse a run before it starts: the command line or the
    // files given do not fit (another run holds them, the list changed).
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Where the run starts.
    struct Place {
        bool Resumed = false;          // from a state written before
        bool AlreadyFinished = false;  // that state's run went through its list
        std::int64_t KeywordIndex = 0;
        int PageOffset = 0;
        std::vector<std::string> Seen;  // the de-duplication memory to restore
        std::uint64_t OutputCut = 0;    // bytes of an unrecorded page taken off the output file's end
    };

    // now gives seconds since the epoch.
    RunKeeper(std::string statePath, std::function<std::int64_t()> now);

    // Takes the locks and reads the state. A state of another list (path,
    // size or content) is refused unless startIndex is given, which then says
    // where to begin; without a state the run begins at startIndex (or 0).
    // An output file longer than the state recorded holds the numbers of the
    // page the state was not written for: they are cut off, as that page is
    // read again. Raises Refused for a held lock or a changed list, and
    // SystemError for a state that cannot be read.
    // keywordAt gives a keyword's text (GBK) by its index.
    Place Open(const ListIdentity& list, std::int64_t keywordCount, const std::string& output, int pageLimit,
               bool dedupe, std::optional<std::int64_t> startIndex,
               const std::function<std::string(std::int64_t)>& keywordAt);

    // A page was read and its numbers are in the output file (now
    // outputLength bytes long); the run goes on at the keyword and page
    // given (the keyword's text, GBK), after dryPages pages of that keyword
    // in a row that gave no new number.
    void PageDone(std::int64_t nextIndex, const std::string& nextKeyword, int nextOffset, int dryPages,
                  std::uint64_t outputLength, const std::vector<std::string>& newSeen, std::int64_t found,
                  std::int64_t failedLoads);
    // The engine's verification page came at the place recorded last; the
    // run waits until `until` (0: it stops).
    void Verification(std::int64_t until);
    // A wait of so many seconds is over.
    void Waited(std::int64_t seconds);
    // The run is reading again (after a wait).
    void Reading();
    // The run ended: Stopped or Finished.
    void Ended(RunActivity activity);

    [[nodiscard]] const RunState& State() const { return state_; }
    [[nodiscard]] const std::string& Path() const { return path_; }
    // The lock file beside the state, held while the run lives.
    static std::string LockPath(const std::string& statePath) { return statePath + ".lock"; }

private:
    void Save();

    std::string path_;
    std::function<std::int64_t()> now_;
    std::optional<RunLock> stateLock_;
    std::optional<RunLock> outputLock_;
    RunState state_;
};

}  // namespace tavrisk
