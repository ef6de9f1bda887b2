#include "platform/IniFile.h"

#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/GbkBytes.h"
#include "platform/NumberConversion.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace tavrisk {

std::function<bool()>& IniFileTestHook::LockPause() {
    static std::function<bool()> hook;
    return hook;
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLockNotAFileMessage =
    "The settings cannot be saved: %s is a link or no regular file. Remove it, and the next save makes it anew.";

// One line of the text: its content [begin, end) and the start of the next
// line (after the line end, if any).
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// The line that starts at begin (begin < text.size()).
Line LineAt(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
        ++end;
    }
    std::size_t next = end;
    if (next < text.size()) {
        next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    }
    return {begin, end, next};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Names compare with ASCII letters folded; a double-byte character, whose
// second byte may look like a letter, compares byte for byte.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t n = GbkCharLength(a, i);
        const bool same = n == 2 ? a.substr(i, 2) == b.substr(i, 2) : AsciiLower(a[i]) == AsciiLower(b[i]);
        if (!same) {
            return false;
        }
        i += n;
    }
    return true;
}

enum class Kind { kOther, kSection, kKey };

// What a line holds: a section header with its name, a key line with its
// name and value, or anything else (blank, comment, text without "=").
struct Parsed {
    Kind kind = Kind::kOther;
    std::string_view name;
    std::string_view value;
};

Parsed Parse(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == ';') {
        return {};
    }
    if (line.front() == '[') {
        line.remove_prefix(1);
        const auto close = line.find(']');
        return {Kind::kSection, Trim(line.substr(0, close)), {}};
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {Kind::kKey, Trim(line.substr(0, eq)), value};
}

// Calls visit(line, parsed) for each line of text in order while it returns
// true.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    for (std::size_t begin = 0; begin < text.size();) {
        const Line line = LineAt(text, begin);
        begin = line.next;
        if (!visit(line, Parse(text.substr(line.begin, line.end - line.begin)))) {
            return;
        }
    }
}

// The first section of a name: its header line and the end of its body (the
// start of the next header, or the end of the text).
struct SectionSpan {
    bool found = false;
    Line header{};
    std::size_t bodyEnd = 0;
};

// Finds the section, scanning the text once up to the section's end; each
// key line of its body goes to onKey(line, parsed) on the way.
template <typename OnKey>
SectionSpan ScanSection(std::string_view text, std::string_view section, OnKey onKey) {
    SectionSpan span;
    span.bodyEnd = text.size();
    ForEachLine(text, [&](const Line& line, const Parsed& p) {
        if (p.kind == Kind::kSection) {
            if (span.found) {
                span.bodyEnd = line.begin;
                return false;  // the end of the section looked for
            }
            if (SameName(p.name, section)) {
                span.found = true;
                span.header = line;
            }
        } else if (p.kind == Kind::kKey && span.found) {
            onKey(line, p);
        }
        return true;
    });
    return span;
}

// Where a key stands in the text: the first header of the section, the
// first line of the key in it and the section's last key line (found tells
// which were seen).
struct Location {
    bool hasSection = false;
    bool hasKey = false;
    bool hasLastKey = false;
    Line section{};
    Line key{};
    Line lastKey{};
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    const SectionSpan span = ScanSection(text, section, [&](const Line& line, const Parsed& p) {
        loc.hasLastKey = true;
        loc.lastKey = line;
        if (!loc.hasKey && SameName(p.name, key)) {
            loc.hasKey = true;
            loc.key = line;
        }
    });
    loc.hasSection = span.found;
    loc.section = span.header;
    return loc;
}

void CheckName(std::string_view name, std::string_view forbidden) {
    if (name.empty() || Trim(name).size() != name.size() || name.find_first_of(forbidden) != std::string_view::npos) {
        throw std::invalid_argument("unusable INI name");
    }
}

enum class ReadResult { kRead, kMissing, kFailed };

// The whole file; kMissing when it does not exist.
ReadResult ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    // Not blocking: a pipe without a writer would hold the open forever.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen()) {
        return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
    }
    // Only a regular file is read: a device such as /dev/zero never ends.
    struct stat st = {};
    if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReadResult::kFailed;
    }
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadRetrying(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            return ReadResult::kFailed;
        }
        if (n == 0) {
            return ReadResult::kRead;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The default pause between two tries of a lock another process holds:
// a short sleep, until kLockWaitMs have passed since the first try.
bool PauseBeforeNextLockTry(std::chrono::steady_clock::time_point firstTry) {
    constexpr auto kPause = std::chrono::milliseconds(5);
    if (std::chrono::steady_clock::now() - firstTry >= std::chrono::milliseconds(IniFile::kLockWaitMs)) {
        return false;
    }
    timespec pause{0, std::chrono::nanoseconds(kPause).count()};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    return true;
}

// An exclusive flock on a lock file, held while the object lives. Another
// process holding it is waited for a bounded time only: the window's thread
// writes the settings and must not hang behind a stuck process.
class WriteLock {
public:
    enum class State { kHeld, kBusy, kNotAFile, kFailed };

    explicit WriteLock(const std::string& lockPath) {
        // A link is never followed: whoever planted it would have the
        // program create or lock a file of their choosing.
        file_ = FileDescriptor(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
        if (!file_.IsOpen()) {
            state_ = errno == ELOOP || errno == EISDIR ? State::kNotAFile : State::kFailed;
            return;
        }
        struct stat st = {};
        if (fstat(file_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            file_.Close();
            state_ = State::kNotAFile;
            return;
        }
        const auto firstTry = std::chrono::steady_clock::now();
        auto& pause = IniFileTestHook::LockPause();
        for (;;) {
            if (flock(file_.Get(), LOCK_EX | LOCK_NB) == 0) {
                state_ = State::kHeld;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
            if (!(pause ? pause() : PauseBeforeNextLockTry(firstTry))) {
                state_ = State::kBusy;
                break;
            }
        }
        file_.Close();
    }
    [[nodiscard]] State Result() const { return state_; }

private:
    FileDescriptor file_;
    State state_ = State::kFailed;
};

}  // namespace

bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string& value) {
    return IniText(std::string(text)).FindValue(section, key, value);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    CheckName(section, "\r\n]");
    CheckName(key, "\r\n=;[");
    std::string entry(key);
    entry += '=';
    for (const char c : value) {
        entry += (c == '\r' || c == '\n') ? ' ' : c;
    }

    const Location loc = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + entry.size() + section.size() + 8);
    if (!loc.hasSection) {
        out.append(text);
        if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
            out.append(kLineEnd);
        }
        out.append("[").append(section).append("]").append(kLineEnd);
        out.append(entry).append(kLineEnd);
    } else if (loc.hasKey) {
        out.append(text.substr(0, loc.key.begin));
        out.append(entry);
        out.append(text.substr(loc.key.end));
    } else {
        const Line& after = loc.hasLastKey ? loc.lastKey : loc.section;
        out.append(text.substr(0, after.next));
        if (after.next == after.end) {
            out.append(kLineEnd);  // the line had no line end: it was the last one
        }
        out.append(entry).append(kLineEnd);
        out.append(text.substr(after.next));
    }
    return out;
}

bool IniText::FindValue(std::string_view section, std::string_view key, std::string& value) const {
    // The lines of the section last looked for are remembered, so reading
    // several keys of one section scans the whole text only once.
    if (!cached_ || cachedSection_ != section) {
        cached_ = true;
        cachedSection_ = section;
        const SectionSpan span = ScanSection(text_, section, [](const Line& /*line*/, const Parsed& /*p*/) {});
        hasSection_ = span.found;
        bodyBegin_ = span.header.next;
        bodyEnd_ = span.bodyEnd;
    }
    if (!hasSection_) {
        return false;
    }
    const std::string_view body = std::string_view(text_).substr(bodyBegin_, bodyEnd_ - bodyBegin_);
    bool found = false;
    ForEachLine(body, [&](const Line& /*line*/, const Parsed& p) {
        found = p.kind == Kind::kKey && SameName(p.name, key);
        if (found) {
            value = std::string(p.value);
        }
        return !found;
    });
    return found;
}

std::string IniText::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    std::string value;
    if (!FindValue(section, key, value)) {
        return std::string(defaultValue);
    }
    if (value.size() > IniFile::kMaxValueLength) {
        value.resize(IniFile::kMaxValueLength);
    }
    return value;
}

int IniText::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    std::string value;
    if (!FindValue(section, key, value)) {
        return defaultValue;
    }
    return StrToIntDef(value, defaultValue);
}

IniText IniFile::Read() const {
    std::string text;
    if (ReadWholeFile(path_, text) != ReadResult::kRead) {
        text.clear();
    }
    return IniText(std::move(text));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    return Read().ReadString(section, key, defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    return Read().ReadInteger(section, key, defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto fail = [this] { throw SystemError(FormatMessage("Unable to write to %s", ToGbk(path_))); };
    // Held from the read to the rename, so a write of another process
    // cannot slip in between and be undone by this one.
    const std::string lockPath = path_ + ".lock";
    const WriteLock lock(lockPath);
    if (lock.Result() == WriteLock::State::kNotAFile) {
        // Not a fault of the settings file: the user is told which file is wrong.
        throw SystemError(FormatMessage(kLockNotAFileMessage, ToGbk(lockPath)));
    }
    if (lock.Result() != WriteLock::State::kHeld) {
        fail();
    }
    std::string text;
    // A file that exists but cannot be read is not overwritten: its other
    // sections would be lost. A file its owner made read-only, or anything
    // but a regular file, keeps its contents (the replacement refuses it).
    if (ReadWholeFile(path_, text) == ReadResult::kFailed) {
        fail();
    }
    const std::string updated = SetIniValue(text, section, key, value);
    try {
        WriteFileAtomically(path_, updated);
    } catch (const SystemError&) {
        fail();
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

}  // namespace tavrisk
