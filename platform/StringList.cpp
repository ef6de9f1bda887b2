/*
 * Holds a list of byte strings and loads it from text or a file by splitting lines with
 * LooseLineSplitter. The splitter keeps a partial line and a trailing CR between blocks, so block
 * edges never change the result. Saving writes every entry with CR LF through an atomic replace.
 */
#include "platform/StringList.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileError.h"

#include <algorithm>
#include <cstring>

namespace tavrisk {

int CompareBytes(std::string_view a, std::string_view b) {
    return a.compare(b);
}

std::optional<std::size_t> StringList::Find(std::string_view s) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // A linear scan with the list's comparison; the first equal entry wins.
        if (compare_(items_[i], s) == 0) {
            return i;
        }
    }
    return std::nullopt;
}

bool LooseLineSplitter::Feed(std::string_view block) {
    if (ended_) {
        return false;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        // A CR at the end of one block and an LF at the start of the next still make one line end,
        // because afterCr_ carries over.
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n') {
                start = i + 1;  // the LF of a CR LF pair
                continue;
            }
        }
        if (c == '\0') {
            pending_.append(block.substr(start, i - start));
            ended_ = true;
            Finish();
            return false;
        }
        // For "a\r\nb\rc\n\nd" the entries are a, b, c, an empty one and d; the pending "d" waits
        // for Finish.
        if (c == '\r' || c == '\n') {
            pending_.append(block.substr(start, i - start));
            out_.push_back(std::move(pending_));
            pending_.clear();
            afterCr_ = c == '\r';
            start = i + 1;
        }
    }
    pending_.append(block.substr(start));
    return true;
}

void LooseLineSplitter::Finish() {
    // Only a non-empty pending line is added, so text that ends in a line end adds no empty entry.
    if (!pending_.empty()) {
        out_.push_back(std::move(pending_));
        pending_.clear();
    }
    ended_ = true;
}

void StringList::LoadFromText(std::string_view text) {
    items_.clear();
    LooseLineSplitter splitter(items_);
    splitter.Feed(text);
    splitter.Finish();
}

bool ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view)>& feed) {
    // A folder is no file to load: it is not opened.
    const FileDescriptor file = OpenFileForReading(path);
    if (!file.IsOpen()) {
        ThrowCannotOpenFile(path);
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ReadRetrying(file.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            ThrowStreamReadError();
        }
        if (n == 0) {
            return true;
        }
        if (!feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            // Returning false here tells the caller that feed ended the text early, as the
            // splitter does at 0x00.
            return false;
        }
    }
}

void StringList::LoadFromFile(const std::string& path) {
    // Lines gather in a local vector, so a raised error leaves items_ as it was.
    std::vector<std::string> lines;
    LooseLineSplitter splitter(lines);
    ReadFileInBlocks(path, [&splitter](std::string_view block) { return splitter.Feed(block); });
    splitter.Finish();
    items_ = std::move(lines);
}

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const auto& item : items_) {
        size += item.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& item : items_) {
        text.append(item);
        text.append("\r\n");
    }
    return text;
}

void StringList::SaveToFile(const std::string& path) const {
    WriteFileAtomically(path, Text());
}

}  // namespace tavrisk
