#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk {

// The format of the state file this program writes; a file of a later format
// is refused, one of this format or an earlier one is read.
inline constexpr int kRunStateFormat = 1;

// What a run is doing, as its state last told.
enum class RunActivity { Reading, Waiting, Stopped, Finished };

// Which keyword list a run reads: its path, size and a hash of its content
// (FNV-1a, 64 bits, in hex), so that a list changed since is noticed.
struct ListIdentity {
    std::string Path;
    std::uint64_t Size = 0;
    std::string Hash;
    bool operator==(const ListIdentity&) const = default;
};

// Reads the file at path once and names it; raises "Cannot open file %s" when
// it cannot be read.
ListIdentity IdentifyList(const std::string& path);
// FNV-1a (64 bits) of bytes, continuing from seed.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ULL);

// Everything a run needs to go on exactly where it was, and what a status
// report tells of it. Positions only: the list itself stays in its file.
struct RunState {
    ListIdentity List;
    std::int64_t KeywordCount = 0;   // non-empty keyword lines of the list
    std::int64_t KeywordIndex = 0;   // 0-based, of the keyword being read
    std::string Keyword;             // its text, GBK
    int PageOffset = 0;              // pn of the page to request next
    int DryPages = 0;                // pages in a row of that keyword that gave no new number
    int PageLimit = 0;               // pages per keyword of the run
    std::string Output;              // the -o file
    std::uint64_t OutputLength = 0;  // -o's length before the page to request next
    std::int64_t FoundCount = 0;
    std::int64_t PagesRead = 0;
    std::int64_t FailedLoads = 0;    // pages that never showed
    std::int64_t Requests = 0;       // pages asked for, probes included
    std::int64_t Verifications = 0;  // verification pages met
    std::int64_t WaitedSeconds = 0;  // time spent waiting them out
    RunActivity Activity = RunActivity::Reading;
    std::int64_t WaitUntil = 0;  // while waiting: the end of the wait, seconds since the epoch
    std::int64_t StartedAt = 0;  // seconds since the epoch
    std::int64_t UpdatedAt = 0;
    std::vector<std::int64_t> RecentPages;  // when pages were read within the last hour
    bool Dedupe = false;
    std::vector<std::string> Seen;  // the de-duplication memory, in the order of recording

    // A page was read at now: counted, and kept for the pace of the last hour.
    void PageRead(std::int64_t now);
    // Pages read in the hour before now.
    [[nodiscard]] std::int64_t PagesInLastHour(std::int64_t now) const;

    bool operator==(const RunState&) const = default;
};

// The state as its file holds it: a versioned header, one "name value" line
// per field (values with control bytes and '%' escaped as %XX), the
// de-duplication memory one number a line, and a last line with a checksum
// of everything before it.
std::string SerializeRunState(const RunState& state);
// Reads a state file's text; raises a clear message (naming path) for a file
// that is no state file, of a newer format, cut short or damaged.
RunState ParseRunState(std::string_view text, const std::string& path);

// Reads the state file at path; nothing when there is none. Raises as
// ParseRunState, and "Cannot open file %s" when it cannot be read.
std::optional<RunState> LoadRunState(const std::string& path);
// Replaces the state file at path with state in one step (atomic
// replacement, flushed to disk): a kill at any moment leaves the old state
// or the new one. Raises "Cannot create file %s" when it cannot be written.
void SaveRunState(const std::string& path, const RunState& state);

const char* RunActivityName(RunActivity activity);

}  // namespace tavrisk
