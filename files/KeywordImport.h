#pragma once

#include "platform/StringList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk {

// What the Import command needs of the main window.
class KeywordImportWindow {
public:
    virtual ~KeywordImportWindow() = default;
    // Shows the keyword list open dialog, opened in folder. Returns the chosen
    // file's full path (file-system bytes), or nothing when the user cancels.
    virtual std::optional<std::string> ChooseKeywordFile(const std::string& folder) = 0;
    // Shows the path in the keyword list file field and repaints the window at once.
    virtual void ShowKeywordFilePath(const std::string& path) = 0;
    // Sets the text of status panel 1 (GBK).
    virtual void SetLineCountText(const std::string& text) = 0;
    // Empties the result list.
    virtual void ClearResultList() = 0;
};

// Turns the bytes of a keyword list, fed block by block, into the GBK text
// that the line rules then cut. Keyword lists made on Linux are UTF-8: a list
// that is valid UTF-8 throughout and holds a byte above 0x7F is converted to
// GBK (a character GBK cannot hold becomes "?"), and a UTF-8 byte-order mark
// at its very start is dropped. Any other list (GBK, pure ASCII, or bytes
// that are not UTF-8) passes unchanged. Chinese text in GBK practically never
// reads as UTF-8: it fails within its first character. Line ends, 0x1A and
// 0x00 are ASCII and pass either way, so the lines come out as the file has
// them.
//
// ASCII passes on at once (it reads the same either way); from the first byte
// above 0x7F on, the bytes are held until they prove not to be UTF-8 or the
// end comes, so a UTF-8 list is held whole, a GBK list hardly at all.
class KeywordTextDecoder {
public:
    // Appends to out the text of block that is decided so far.
    void Feed(std::string_view block, std::string& out);
    // The end of the bytes: appends to out the text still held.
    void Finish(std::string& out);
    // The list was UTF-8 and has been converted (known after Finish).
    [[nodiscard]] bool Converted() const { return state_ == State::Converted; }

private:
    enum class State { Ascii, Held, Passing, Converted };
    // One more byte of a UTF-8 sequence; false when it cannot come here.
    bool Advance(unsigned char byte);

    State state_ = State::Ascii;
    bool passedAny_ = false;  // text already passed on: no byte-order mark can follow
    bool heldFromStart_ = false;
    std::string held_;
    int continuations_ = 0;  // continuation bytes the current sequence still needs
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

// A keyword list's bytes, fed block by block, into its lines: through
// KeywordTextDecoder, then the string list's line rules.
class KeywordLineSplitter {
public:
    explicit KeywordLineSplitter(std::vector<std::string>& out) : splitter_(out) {}
    // Returns false once a 0x00 byte has ended the text.
    bool Feed(std::string_view block);
    // The end of the bytes: the text still held, and the last line.
    void Finish();

private:
    KeywordTextDecoder decoder_;
    LooseLineSplitter splitter_;
    std::string text_;
    bool ended_ = false;
};

// Loads a keyword list file into list: its bytes through KeywordTextDecoder,
// then the string list's line rules (CR LF, LF or a lone CR end a line, 0x00
// ends the text). Raises the list loader's errors, "Cannot open file %s" and
// "Stream read error"; list is then left as it was.
void LoadKeywordList(const std::string& path, StringList& list);

// The number of lines of a keyword list file by the line reader's rules (LF or
// CR LF end a line, a lone CR is dropped, 0x1A ends the file). A UTF-8 list
// counts as its GBK text would: the same lines, except that a file holding
// nothing but a byte-order mark is empty. Raises the line reader's I/O errors.
std::size_t KeywordCountPass(const std::string& path);

// The Import command: lets the user choose a keyword list file (the dialog
// opening in dialogFolder), shows its path and its line count, replaces
// keywordList with its lines (the string list's line rules, after
// KeywordTextDecoder) and empties the result list, in that order. Each failure
// raises its error where it occurs and leaves what was done before it: after a
// failed count only the path is shown; after a failed load the count is shown
// and keywordList is empty. Returns false when the user cancelled the dialog.
bool ImportKeywordList(KeywordImportWindow& window, StringList& keywordList, const std::string& dialogFolder);

}  // namespace tavrisk
