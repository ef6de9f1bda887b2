/*
 * Keeps a harvest run's resumable state in a line-oriented text file and identifies the keyword
 * list the run reads. SaveRunState serializes a RunState into a magic-and-format header, one
 * escaped "name value" line per field, the de-duplication memory one entry per line, and a closing
 * "end" line holding the FNV-1a hash of all text before it. LoadRunState reads the whole file, and
 * ParseRunState checks the header, format and checksum before it decodes fields, which may come in
 * any order. IdentifyList hashes the list file with the same Fnv1a64, so a changed list can be
 * noticed. PageRead and PagesInLastHour keep RecentPages to a sliding one-hour window.
 */
#include "harvest/RunState.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>

namespace tavrisk {
namespace {

// Every state file must begin with this text, followed by the decimal format number and a newline;
// ParseRunState refuses any text that does not start with it.
constexpr std::string_view kMagic = "tavrisk-harvest-state ";
// Width of the sliding window that RecentPages is trimmed to and counted over.
constexpr std::int64_t kHourSeconds = 3600;

// Always 16 lowercase hex digits, zero-padded, so the checksum line has one fixed form and
// compares as plain text; text[17] holds those digits plus the terminator.
std::string Hex64(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Escapes bytes below 0x20, DEL and '%' itself as %XX in uppercase hex, so no value can hold a
// newline that would split its field line; escaping '%' keeps Unescape unambiguous. Example:
// "a\nb%" becomes "a%0Ab%25". Bytes from 0x80 up pass through unchanged, so GBK keyword text stays
// as it is.
std::string Escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Value of one hex digit in either case, or -1 for any other character so the caller can reject
// the escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Raises SystemError for an unusable state file, naming the path and the reason, and tells the
// user either to delete the file or to keep it for the program that wrote it.
[[noreturn]] void Damaged(const std::string& path, std::string_view why) {
    throw SystemError(FormatMessage("The state file %s", path) + " is " + std::string(why) +
                      "; remove it to start afresh, or keep it and use the program that wrote it");
}

// Reverses Escape: each '%' must be followed by two hex digits, which are decoded into one byte.
// Returns false on a '%' with fewer than two characters after it, or on a non-hex digit; out then
// holds a partial result, which the caller discards by raising. Lowercase hex and bytes that
// Escape would have encoded are accepted as they are.
bool Unescape(std::string_view value, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Indices i+1 and i+2 must both lie inside value; for "%4" (size 2), i+2 equals 2, so it
        // fails.
        if (i + 2 >= value.size()) return false;
        const int high = HexDigit(value[i + 1]);
        const int low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits just consumed; the loop's ++i then moves past the last one.
        i += 2;
    }
    return true;
}

// Parses the whole text as a decimal integer of type Int. It fails on empty text, on trailing
// characters, on a leading '+', and on a value out of Int's range, which from_chars reports as
// result_out_of_range.
template <typename Int>
bool ToInt(std::string_view text, Int& value) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Reads a file to its end in 64 KiB chunks. A file that does not exist (opening fails with ENOENT)
// is not an error: missing is set and an empty string is returned, which LoadRunState turns into
// no state. Any other open or read failure raises.
std::string ReadWhole(const std::string& path, bool& missing) {
    missing = false;
    FileDescriptor fd = OpenFileForReading(path);
    if (!fd.IsOpen()) {
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        throw SystemError(FormatMessage("Cannot open file %s", path));
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ReadRetrying(fd.Get(), buffer, sizeof buffer);
        if (got < 0) throw SystemError(FormatMessage("Cannot open file %s", path));
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

// FNV-1a: each byte is XORed into the hash, then the hash is multiplied by the 64-bit FNV prime,
// wrapping modulo 2^64. Passing an earlier result as seed continues the hash, so hashing a file
// chunk by chunk gives the same value as hashing it whole.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Streams the list file once, so a large list is never held whole. Each chunk is fed to Fnv1a64
// with the running hash as seed, and the byte counts are summed. The result compares equal to a
// stored ListIdentity only when path, size and content hash all match.
ListIdentity IdentifyList(const std::string& path) {
    FileDescriptor fd = OpenFileForReading(path);
    if (!fd.IsOpen()) throw SystemError(FormatMessage("Cannot open file %s", path));
    ListIdentity identity{path, 0, {}};
    // Starts from the default seed, the hash of empty input, so an empty file gets exactly that
    // value.
    std::uint64_t hash = Fnv1a64({});
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ReadRetrying(fd.Get(), buffer, sizeof buffer);
        if (got < 0) throw SystemError(FormatMessage("Cannot open file %s", path));
        if (got == 0) break;
        hash = Fnv1a64({buffer, static_cast<std::size_t>(got)}, hash);
        identity.Size += static_cast<std::uint64_t>(got);
    }
    identity.Hash = Hex64(hash);
    return identity;
}

// Drops timestamps at or before now minus an hour before appending now, so the saved vector holds
// at most one hour of pages. Example: with now=10000, entries at 6400 or earlier go, and 6401
// stays.
void RunState::PageRead(std::int64_t now) {
    ++PagesRead;
    std::erase_if(RecentPages, [now](std::int64_t t) { return t <= now - kHourSeconds; });
    RecentPages.push_back(now);
}

// Counts entries in the window (now-3600, now]; entries later than now are not counted, which
// matters when the status report asks about an earlier moment. It leaves RecentPages untouched, so
// it works on a loaded state.
std::int64_t RunState::PagesInLastHour(std::int64_t now) const {
    std::int64_t count = 0;
    for (const std::int64_t t : RecentPages) count += (t > now - kHourSeconds && t <= now) ? 1 : 0;
    return count;
}

// These names are both what the state file stores for activity and what status reports show.
// ParseRunState matches against this same function, so renaming a value would make files holding
// the old name fail to parse.
const char* RunActivityName(RunActivity activity) {
    switch (activity) {
        case RunActivity::Reading:
            return "reading";
        case RunActivity::Waiting:
            return "waiting";
        case RunActivity::Stopped:
            return "stopped";
        case RunActivity::Finished:
            return "finished";
    }
    // Reached only for a value outside the four enumerators.
    return "reading";
}

// The field order is fixed here, but ParseRunState accepts fields in any order. Numbers go through
// std::to_string and text through Escape, so every field stays on one line. The "seen" count must
// come last among the fields, because the lines after it are read as raw seen entries.
std::string SerializeRunState(const RunState& s) {
    std::string text;
    text += std::string(kMagic) + std::to_string(kRunStateFormat) + "\n";
    const auto field = [&text](std::string_view name, const std::string& value) {
        text.append(name).append(" ").append(Escape(value)).append("\n");
    };
    // A generic lambda, so int, int64 and uint64 fields each print through the matching to_string
    // overload.
    const auto number = [&field](std::string_view name, auto value) { field(name, std::to_string(value)); };
    field("list", s.List.Path);
    number("list-size", s.List.Size);
    field("list-hash", s.List.Hash);
    number("keywords", s.KeywordCount);
    number("keyword-index", s.KeywordIndex);
    field("keyword", s.Keyword);
    number("page-offset", s.PageOffset);
    number("page-limit", s.PageLimit);
    number("dry-pages", s.DryPages);
    field("output", s.Output);
    number("output-length", s.OutputLength);
    number("found", s.FoundCount);
    number("pages-read", s.PagesRead);
    number("failed-loads", s.FailedLoads);
    number("requests", s.Requests);
    number("verifications", s.Verifications);
    number("waited", s.WaitedSeconds);
    field("activity", RunActivityName(s.Activity));
    number("wait-until", s.WaitUntil);
    number("started", s.StartedAt);
    number("updated", s.UpdatedAt);
    // Timestamps joined by commas with no spaces, e.g. {100,250} gives "100,250"; an empty vector
    // gives an empty value.
    std::string recent;
    for (const std::int64_t t : s.RecentPages) {
        if (!recent.empty()) recent += ',';
        recent += std::to_string(t);
    }
    field("recent-pages", recent);
    // Written as 1 or 0; the parser takes any nonzero integer as true.
    number("dedupe", s.Dedupe ? 1 : 0);
    // The count comes before the entries so the parser knows how many of the following lines are
    // seen entries rather than fields; each entry is escaped like a field value.
    number("seen", s.Seen.size());
    for (const std::string& n : s.Seen) text.append(Escape(n)).append("\n");
    // The hash covers every byte written so far, including the header and the seen lines.
    text += "end " + Hex64(Fnv1a64(text)) + "\n";
    return text;
}

// Validates the file before decoding any field: the magic, the header line, a format from 1 to
// kRunStateFormat, a trailing newline, and a final "end" line whose hex equals the hash of all
// text before it. Each other line is split at its first space into a name and an escaped value. A
// malformed value raises through Damaged; a field that is left out keeps RunState's default.
RunState ParseRunState(std::string_view text, const std::string& path) {
    if (!text.starts_with(kMagic)) Damaged(path, "no state file of tavrisk-harvest");
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string_view::npos) Damaged(path, "cut short");
    int format = 0;
    // A format of 0 or less, or text after the magic that is not a number, means this is not a
    // state file at all.
    if (!ToInt(text.substr(kMagic.size(), headerEnd - kMagic.size()), format) || format < 1)
        Damaged(path, "no state file of tavrisk-harvest");
    // A newer format is told apart from damage, so the message can say which program reads the
    // file.
    if (format > kRunStateFormat) {
        throw SystemError(FormatMessage("The state file %s", path) + " has format " + std::to_string(format) +
                          ", written by a newer tavrisk-harvest; this one reads format " +
                          std::to_string(kRunStateFormat) + " and older");
    }
    // The checksum line closes the file; without it the file was cut short.
    if (!text.ends_with("\n")) Damaged(path, "cut short");
    // Searching back from the character before the final newline finds the newline that ends the
    // previous line, and +1 gives the start of the checksum line. With no earlier newline, npos
    // plus one wraps to 0, and the "end " test below then fails.
    const std::size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    if (!last.starts_with("end ")) Damaged(path, "cut short");
    // The checksum covers text[0, lastStart), exactly the text SerializeRunState had hashed before
    // it appended the end line.
    if (last.substr(4) != Hex64(Fnv1a64(text.substr(0, lastStart)))) Damaged(path, "damaged (its checksum differs)");

    RunState s;
    // seenLeft counts the seen entries still to read once the "seen" field has given their number;
    // until then, every line is a field.
    std::size_t seenLeft = 0;
    bool seenCounted = false;
    std::size_t pos = headerEnd + 1;
    std::string value;
    // Stops at the checksum line. Every line before it ends in '\n' because the checksum line
    // follows it, so find never returns npos inside this loop.
    while (pos < lastStart) {
        const std::size_t end = text.find('\n', pos);
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // While entries remain, each line is an escaped seen entry, not a field, so an entry that
        // happens to look like "name value" is not misread.
        if (seenCounted && seenLeft > 0) {
            if (!Unescape(line, value)) Damaged(path, "damaged");
            s.Seen.push_back(value);
            --seenLeft;
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        // A line with no space yields its whole text as the name and an empty value.
        const std::string_view raw = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        if (!Unescape(raw, value)) Damaged(path, "damaged");
        bool ok = true;
        if (name == "list")
            s.List.Path = value;
        else if (name == "list-size")
            ok = ToInt(value, s.List.Size);
        else if (name == "list-hash")
            s.List.Hash = value;
        else if (name == "keywords")
            ok = ToInt(value, s.KeywordCount);
        else if (name == "keyword-index")
            ok = ToInt(value, s.KeywordIndex);
        else if (name == "keyword")
            s.Keyword = value;
        else if (name == "page-offset")
            ok = ToInt(value, s.PageOffset);
        else if (name == "page-limit")
            ok = ToInt(value, s.PageLimit);
        else if (name == "dry-pages")
            ok = ToInt(value, s.DryPages);
        else if (name == "output")
            s.Output = value;
        else if (name == "output-length")
            ok = ToInt(value, s.OutputLength);
        else if (name == "found")
            ok = ToInt(value, s.FoundCount);
        else if (name == "pages-read")
            ok = ToInt(value, s.PagesRead);
        else if (name == "failed-loads")
            ok = ToInt(value, s.FailedLoads);
        else if (name == "requests")
            ok = ToInt(value, s.Requests);
        else if (name == "verifications")
            ok = ToInt(value, s.Verifications);
        else if (name == "waited")
            ok = ToInt(value, s.WaitedSeconds);
        else if (name == "activity") {
            // The value is valid only when it matches one of the four names RunActivityName gives.
            ok = false;
            for (const RunActivity a :
                 {RunActivity::Reading, RunActivity::Waiting, RunActivity::Stopped, RunActivity::Finished}) {
                if (value == RunActivityName(a)) {
                    s.Activity = a;
                    ok = true;
                }
            }
        } else if (name == "wait-until")
            ok = ToInt(value, s.WaitUntil);
        else if (name == "started")
            ok = ToInt(value, s.StartedAt);
        else if (name == "updated")
            ok = ToInt(value, s.UpdatedAt);
        else if (name == "recent-pages") {
            // Splits the value at commas, and each piece must be a whole integer; the first bad
            // piece ends the loop and raises below. Example: "5,,7" fails on the empty middle
            // piece.
            std::string_view rest = value;
            while (ok && !rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::int64_t t = 0;
                ok = ToInt(rest.substr(0, comma), t);
                s.RecentPages.push_back(t);
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
        } else if (name == "dedupe") {
            int flag = 0;
            ok = ToInt(value, flag);
            s.Dedupe = flag != 0;
        } else if (name == "seen") {
            // From here on, the next seenLeft lines are seen entries; a count of 0 leaves the
            // following lines to be read as fields.
            ok = ToInt(value, seenLeft);
            seenCounted = true;
            if (ok) s.Seen.reserve(seenLeft);
        }
        // A field this program does not know (from an earlier format's
        // writer that had one more) is passed over.
        if (!ok) Damaged(path, "damaged (field " + std::string(name) + ")");
    }
    // Fewer entry lines than the count before the checksum line means the file ended early.
    if (seenLeft > 0) Damaged(path, "cut short");
    return s;
}

// Returns nullopt only when the file does not exist; an existing but empty file fails the magic
// check and raises.
std::optional<RunState> LoadRunState(const std::string& path) {
    bool missing = false;
    const std::string text = ReadWhole(path, missing);
    if (missing) return std::nullopt;
    return ParseRunState(text, path);
}

// The whole state is serialized on every save; the replacement on disk is left to
// WriteFileAtomically.
void SaveRunState(const std::string& path, const RunState& state) {
    WriteFileAtomically(path, SerializeRunState(state));
}

}  // namespace tavrisk
