#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavrisk {

// An INI file of GBK text, read and written one key at a time. Every call
// opens the file, does its work and lets it go, so no handle stays open and
// two programs sharing the file see each other's writes key by key.
//
// Format: "[section]" lines and "key=value" lines; section and key names match
// without regard to the case of ASCII letters (the bytes of a double-byte GBK
// character always compare exactly); blanks around names and values are
// ignored, and one pair of matching quotes around a value is removed. Lines
// starting with ";" are comments. Lines end at CR LF, LF or a lone CR. When a
// section or key appears twice, the first one counts.
class IniText;

class IniFile {
public:
    // The longest text value that ReadString gives; a longer one is cut there.
    static constexpr std::size_t kMaxValueLength = 2047;
    // The longest a write waits for the lock of another process's write.
    static constexpr int kLockWaitMs = 3000;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    // The file-system path of the file.
    [[nodiscard]] const std::string& FileName() const { return path_; }

    // The file's text, read once, for reading several keys; empty when the
    // file cannot be read (or is not a regular file).
    [[nodiscard]] IniText Read() const;

    // The key's value, or defaultValue when the file cannot be read, or holds
    // no such section or key.
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;

    // The key's value as a whole number (see TryStrToInt: decimal with an
    // optional sign, or hexadecimal after "$" or "0x"), or defaultValue when
    // the key is missing or its value is not a whole number of 32 bits.
    [[nodiscard]] int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Sets the key to value and replaces the file at once (a temporary file
    // beside it, then a rename), so an interrupted write leaves the old file
    // whole. Every other line stays as it is. A new key goes after the last
    // key of its section; a new section goes at the end of the file; a new
    // file is created. A value is one line: each CR or LF byte in it is
    // written as a blank, so no value can ever add a line, key or section.
    // Raises "Unable to write to %s" with the file's path when the file cannot
    // be read back or written, is read-only (by its permission bits, also for
    // root) or is not a regular file (a link to /dev/null, say).
    // Each write holds an exclusive flock on "<path>.lock" from its read to
    // its rename, so concurrent writes of two processes each land whole: the
    // last write wins key by key, and no key write is lost. A lock another
    // process holds is waited for kLockWaitMs at most, then "Unable to write
    // to %s". A lock file that is a link (never followed) or no regular file
    // raises a message that names it and says to remove it.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

private:
    std::string path_;
};

// Test seam: replaces the pause between two tries of a lock another process
// holds; it returns false when the wait is over. The default sleeps 5 ms
// until kLockWaitMs have passed.
struct IniFileTestHook {
    static std::function<bool()>& LockPause();
};

// The text of an INI file read once: the same reads as IniFile, without
// going back to the file for each key.
class IniText {
public:
    explicit IniText(std::string text) : text_(std::move(text)) {}
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    [[nodiscard]] int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // The key's whole value (not cut); false when the section or key is missing.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;

private:
    std::string text_;
    // Where the body of the section last looked for lies in the text.
    mutable bool cached_ = false;
    mutable std::string cachedSection_;
    mutable bool hasSection_ = false;
    mutable std::size_t bodyBegin_ = 0;
    mutable std::size_t bodyEnd_ = 0;
};

// The value of section/key in INI text, by the rules above (not cut to any
// length); false when the section or key is missing.
bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string& value);

// INI text with section/key set to value, by the rules of WriteString.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

}  // namespace tavrisk
