/*
 * Reads keyword list files for the Import command. KeywordTextDecoder decides block by block
 * whether a list is UTF-8, and KeywordLineSplitter feeds the decided text into LooseLineSplitter.
 * LoadKeywordList drives both through ReadFileInBlocks. ImportKeywordList runs the dialog,
 * KeywordCountPass and the load in order through the KeywordImportWindow interface.
 */
#include "files/KeywordImport.h"

#include "platform/Error.h"
#include "platform/LineReader.h"
#include "platform/TextCodec.h"

#include <vector>

namespace tavrisk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file is exactly a UTF-8 byte-order mark.
bool HoldsOnlyByteOrderMark(const std::string& path) {
    std::string head;  // one byte more than the mark tells a longer file
    try {
        ReadFileInBlocks(path, [&head](std::string_view block) {
            // Keeps at most four bytes. A file that is just the mark ends with head at 3 bytes. A
            // longer file reaches 4 bytes, and the callback returns false to stop reading.
            head.append(block.substr(0, kByteOrderMark.size() + 1 - head.size()));
            return head.size() <= kByteOrderMark.size();
        });
    } catch (const SystemError&) {
        return false;
    }
    return head == kByteOrderMark;
}

}  // namespace

bool KeywordTextDecoder::Advance(unsigned char byte) {
    if (continuations_ > 0) {
        // low_ and high_ narrow only the first continuation byte: after 0xE0 it must be 0xA0–0xBF,
        // and later bytes are 0x80–0xBF again.
        if (byte < low_ || byte > high_) {
            return false;
        }
        --continuations_;
        low_ = 0x80;
        high_ = 0xBF;
        return true;
    }
    if (byte < 0x80) {
        return true;
    }
    // The well-formed sequences: no overlong forms, no surrogates, nothing
    // beyond U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
        continuations_ = 1;
    } else if (byte == 0xE0) {
        continuations_ = 2;
        low_ = 0xA0;
    } else if (byte == 0xED) {
        continuations_ = 2;
        high_ = 0x9F;
    } else if (byte >= 0xE1 && byte <= 0xEF) {
        continuations_ = 2;
    } else if (byte == 0xF0) {
        continuations_ = 3;
        low_ = 0x90;
    } else if (byte >= 0xF1 && byte <= 0xF3) {
        continuations_ = 3;
    } else if (byte == 0xF4) {
        continuations_ = 3;
        high_ = 0x8F;
    } else {
        // 0x80–0xC1 and 0xF5–0xFF never start a well-formed sequence.
        return false;
    }
    return true;
}

void KeywordTextDecoder::Feed(std::string_view block, std::string& out) {
    if (state_ == State::Passing) {
        out.append(block);
        return;
    }
    if (state_ == State::Ascii) {
        std::size_t first = 0;
        while (first < block.size() && static_cast<unsigned char>(block[first]) < 0x80) {
            ++first;
        }
        out.append(block.substr(0, first));
        if (first == block.size()) {
            passedAny_ = passedAny_ || first > 0;
            return;
        }
        // Only a list whose first byte is above 0x7F can begin with a byte-order mark, which
        // Finish later drops.
        heldFromStart_ = !passedAny_ && first == 0;
        passedAny_ = true;
        state_ = State::Held;
        block.remove_prefix(first);
    }
    // Bytes of this block are added to held_ only once all have passed. On a failure the whole
    // block is sent out after held_, which keeps the byte order.
    for (const char c : block) {
        if (!Advance(static_cast<unsigned char>(c))) {
            // Not UTF-8: everything goes on as it is.
            state_ = State::Passing;
            out.append(held_);
            out.append(block);
            std::string().swap(held_);
            return;
        }
    }
    held_.append(block);
}

void KeywordTextDecoder::Finish(std::string& out) {
    if (state_ != State::Held) {
        return;
    }
    if (continuations_ > 0) {
        // A sequence cut off by the end: not UTF-8 either.
        state_ = State::Passing;
        out.append(held_);
    } else {
        state_ = State::Converted;
        std::string_view text = held_;
        // A mark anywhere but at the very start stays and goes through ToGbk.
        if (heldFromStart_ && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            text.remove_prefix(kByteOrderMark.size());
        }
        out.append(ToGbk(text));
    }
    std::string().swap(held_);
}

bool KeywordLineSplitter::Feed(std::string_view block) {
    text_.clear();
    decoder_.Feed(block, text_);
    // A 0x00 in text that is decided ends the list; nothing after it counts.
    ended_ = !splitter_.Feed(text_);
    return !ended_;
}

// After a 0x00 no more decoded text is wanted, but splitter_.Finish still runs so the lines before
// it are complete.
void KeywordLineSplitter::Finish() {
    if (!ended_) {
        text_.clear();
        decoder_.Finish(text_);
        splitter_.Feed(text_);
    }
    splitter_.Finish();
}

void LoadKeywordList(const std::string& path, StringList& list) {
    std::vector<std::string> lines;
    KeywordLineSplitter splitter(lines);
    ReadFileInBlocks(path, [&splitter](std::string_view block) { return splitter.Feed(block); });
    splitter.Finish();
    // The list is touched only after the whole file has been read, so a read error thrown above
    // leaves it as it was.
    list.Clear();
    for (std::string& line : lines) {
        list.Add(std::move(line));
    }
}

std::size_t KeywordCountPass(const std::string& path) {
    const std::size_t count = CountLines(path);
    // An empty UTF-8 file that carries its byte-order mark has no lines.
    if (count == 1 && HoldsOnlyByteOrderMark(path)) {
        return 0;
    }
    return count;
}

bool ImportKeywordList(KeywordImportWindow& window, StringList& keywordList, const std::string& dialogFolder) {
    const std::optional<std::string> path = window.ChooseKeywordFile(dialogFolder);
    if (!path) {
        return false;
    }
    window.ShowKeywordFilePath(*path);
    const std::size_t count = KeywordCountPass(*path);
    window.SetLineCountText(std::to_string(count));
    keywordList.Clear();
    LoadKeywordList(*path, keywordList);
    window.ClearResultList();
    return true;
}

}  // namespace tavrisk
