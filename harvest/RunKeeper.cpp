/*
 * Keeps a run's state file in step with the run. Open takes both locks and decides between
 * resuming a recorded state and starting afresh. Each later call changes state_ and writes it at
 * once through Save. The locks live in members, so they are held as long as the keeper, and Open
 * must come first because the other calls build on the state_ it sets.
 */
#include "harvest/RunKeeper.h"

#include "platform/Error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace tavrisk {
namespace {

std::uint64_t FileLength(const std::string& path) {
    struct stat info {};
    // A file that cannot be stat'ed, such as an output not yet created, counts as 0 bytes long.
    if (stat(path.c_str(), &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::string Describe(const ListIdentity& list) {
    return list.Path + " (" + std::to_string(list.Size) + " bytes, hash " + list.Hash + ")";
}

}  // namespace

RunKeeper::RunKeeper(std::string statePath, std::function<std::int64_t()> now)
    : path_(std::move(statePath)), now_(std::move(now)) {}

RunKeeper::Place RunKeeper::Open(const ListIdentity& list, std::int64_t keywordCount, const std::string& output,
                                 int pageLimit, bool dedupe, std::optional<std::int64_t> startIndex,
                                 const std::function<std::string(std::int64_t)>& keywordAt) {
    // The state lock is taken before the output lock, and both before anything is read or written.
    stateLock_ = RunLock::TryAcquire(LockPath(path_), true);
    if (!stateLock_) throw Refused("another run holds the state " + path_ + "; see it with --status " + path_);
    outputLock_ = RunLock::TryAcquire(output, true);
    if (!outputLock_) throw Refused("another run writes its numbers to " + output + "; give -o a file of its own");

    Place place;
    const std::optional<RunState> loaded = LoadRunState(path_);
    const std::uint64_t outputLength = FileLength(output);
    // A given startIndex always starts afresh, even over a loaded state, which is how a changed
    // list is got past.
    if (loaded && !startIndex) {
        if (loaded->List != list) {
            throw Refused("the state " + path_ + " is of the keyword list " + Describe(loaded->List) +
                          ", and the list given is " + Describe(list) +
                          "; the list has changed since, so its keyword numbers no longer hold: give --start N "
                          "to say where to begin, or another state file");
        }
        if (loaded->Output != output) {
            throw Refused("the state " + path_ + " was written with -o " + loaded->Output +
                          "; resume with that file, or give --start N to begin afresh");
        }
        state_ = *loaded;
        if (state_.Activity == RunActivity::Finished) {
            place.AlreadyFinished = true;
            // A finished state is returned as it stands: it is neither saved nor is the output
            // file cut.
            return place;
        }
        place.Resumed = true;
        place.KeywordIndex = state_.KeywordIndex;
        place.PageOffset = state_.PageOffset;
        if (dedupe) place.Seen = state_.Seen;
        // Numbers written after the last record belong to the page about to
        // be read again: without this cut they would stand in the file twice.
        if (outputLength > state_.OutputLength) {
            // E.g. a state recording 1200 bytes and a 1500-byte file: the file is cut to 1200
            // bytes and OutputCut is 300.
            if (truncate(output.c_str(), static_cast<off_t>(state_.OutputLength)) != 0) {
                throw SystemError(FormatMessage("Cannot create file %s", output));
            }
            place.OutputCut = outputLength - state_.OutputLength;
        } else {
            // A file no longer than recorded, say shortened to 800 bytes, is taken as it is, and
            // its length is recorded.
            state_.OutputLength = outputLength;
        }
        // The options of this command line replace the recorded ones, and the state is saved as
        // reading with no wait.
        state_.Dedupe = dedupe;
        state_.PageLimit = pageLimit;
        state_.Activity = RunActivity::Reading;
        state_.WaitUntil = 0;
        Save();
        return place;
    }
    RunState fresh;
    fresh.List = list;
    fresh.KeywordCount = keywordCount;
    fresh.KeywordIndex = startIndex.value_or(0);
    // keywordAt is called only for an index inside the list; a start at or past its end keeps an
    // empty keyword.
    fresh.Keyword = fresh.KeywordIndex < keywordCount ? keywordAt(fresh.KeywordIndex) : std::string();
    fresh.PageLimit = pageLimit;
    fresh.Output = output;
    fresh.OutputLength = outputLength;
    fresh.StartedAt = now_();
    fresh.Dedupe = dedupe;
    // Begun afresh over a state of this output: the numbers it holds were
    // seen, whatever the list.
    if (loaded && dedupe && loaded->Output == output) fresh.Seen = loaded->Seen;
    place.KeywordIndex = fresh.KeywordIndex;
    place.Seen = fresh.Seen;
    state_ = std::move(fresh);
    // Saved before any page is read, so even a run that stops at once leaves a state to resume.
    Save();
    return place;
}

void RunKeeper::PageDone(std::int64_t nextIndex, const std::string& nextKeyword, int nextOffset, int dryPages,
                         std::uint64_t outputLength, const std::vector<std::string>& newSeen, std::int64_t found,
                         std::int64_t failedLoads) {
    const std::int64_t now = now_();
    state_.PageRead(now);
    ++state_.Requests;
    state_.KeywordIndex = nextIndex;
    state_.Keyword = nextKeyword;
    state_.PageOffset = nextOffset;
    // The dry count belongs to one keyword, so it starts again at 0 when the next place is a
    // keyword's first page.
    state_.DryPages = nextOffset > 0 ? dryPages : 0;
    state_.OutputLength = outputLength;
    if (state_.Dedupe) state_.Seen.insert(state_.Seen.end(), newSeen.begin(), newSeen.end());
    state_.FoundCount = found;
    state_.FailedLoads = failedLoads;
    state_.Activity = RunActivity::Reading;
    Save();
}

void RunKeeper::Verification(std::int64_t until) {
    ++state_.Verifications;
    ++state_.Requests;
    // A verification page counts as a request too; an until of 0 means no wait, and the run is
    // recorded as stopped.
    state_.Activity = until > 0 ? RunActivity::Waiting : RunActivity::Stopped;
    state_.WaitUntil = until;
    Save();
}

void RunKeeper::Waited(std::int64_t seconds) {
    state_.WaitedSeconds += seconds;
    Save();
}

void RunKeeper::Reading() {
    state_.Activity = RunActivity::Reading;
    state_.WaitUntil = 0;
    Save();
}

void RunKeeper::Ended(RunActivity activity) {
    state_.Activity = activity;
    state_.WaitUntil = 0;
    Save();
}

void RunKeeper::Save() {
    // Every write stamps UpdatedAt from the clock given at construction.
    state_.UpdatedAt = now_();
    SaveRunState(path_, state_);
}

}  // namespace tavrisk
