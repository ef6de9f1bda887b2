/*
 * Tests ImportKeywordList, which asks the window for a file starting in the given folder, shows
 * its path, counts its lines into status panel 1, loads the entries and clears the result list.
 * Failures are thrown as SystemError, and each kind of failure leaves a different part of the
 * window untouched. The counter and the loader follow different line rules. The loader passes a
 * list that is valid UTF-8 through KeywordTextDecoder into GBK and reads any other list byte for
 * byte. FakeWindow logs each call, so the tests can check the order of calls and where a failure
 * stopped it.
 */
#include "files/KeywordImport.h"

#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using Lines = std::vector<std::string>;

// The main window as the import sees it: the file field, status panel 1 and
// the result list, and a log of the calls in their order.
class FakeWindow : public KeywordImportWindow {
public:
    // Left empty, this makes the chooser report a cancel.
    std::optional<std::string> chosen;
    std::string folderShown;
    // These starting values show whether a cancelled or failed import left the field, the panel
    // and the results alone.
    std::string edit5 = "old.txt";
    std::string panel1 = "7";
    Lines results = {"020-12345678"};
    Lines log;
    // Runs inside SetLineCountText, which lets a test act between the count and the load.
    std::function<void()> afterCount;

    std::optional<std::string> ChooseKeywordFile(const std::string& folder) override {
        folderShown = folder;
        log.push_back("choose");
        return chosen;
    }
    void ShowKeywordFilePath(const std::string& path) override {
        edit5 = path;
        log.push_back("path");
    }
    void SetLineCountText(const std::string& text) override {
        panel1 = text;
        log.push_back("count");
        if (afterCount) {
            afterCount();
        }
    }
    void ClearResultList() override {
        results.clear();
        log.push_back("clear");
    }
};

// Two entries present before each import, used to see whether the list was replaced, emptied or
// kept.
StringList OldKeywords() {
    StringList list;
    list.Add("old 1");
    list.Add("old 2");
    return list;
}

// Runs the import and returns its error message, or "" when it succeeded.
std::string Import(FakeWindow& window, StringList& keywords) {
    try {
        // "/opt/tavrisk/" is the folder that must be passed on to ChooseKeywordFile.
        ImportKeywordList(window, keywords, "/opt/tavrisk/");
    } catch (const SystemError& e) {
        return e.Message();
    }
    return "";
}

TEST(KeywordImport, FileContentsGiveCountAndEntries) {
    struct Case {
        std::string name;
        std::string text;
        std::string panel1;
        Lines entries;
    };
    // The count treats a lone CR as no break and stops at 0x1A. The entries break on a lone CR and
    // stop at 0x00. So "a\rb\rc" counts 1 but gives 3 entries, and the 0x00 case counts 4 lines
    // but keeps 3 entries.
    const Case cases[] = {
        {"empty file", "", "0", {}},
        {"two lines with crlf", "a\r\nb\r\n", "2", {"a", "b"}},
        {"second line without end", "a\r\nb", "2", {"a", "b"}},
        {"empty line inside", "a\r\n\r\nc\r\n", "3", {"a", "", "c"}},
        {"lf alone", "a\n\nc\n", "3", {"a", "", "c"}},
        {"lone cr", "a\rb\rc", "1", {"a", "b", "c"}},
        {"0x1A after the second line",
         "a\r\nb\r\n\x1A"
         "c\r\nd\r\n",
         "2",
         {"a", "b",
          "\x1A"
          "c",
          "d"}},
        {"0x00 in the third line", std::string("a\r\nb\r\nc\0x\r\nd\r\n", 14), "4", {"a", "b", "c"}},
        {"repeated keyword", "fax\r\nfax\r\n", "2", {"fax", "fax"}},
        {"lines untrimmed",
         " \t" + test::G("广州 服装 传真：") + " \r\n",
         "1",
         {" \t" + test::G("广州 服装 传真：") + " "}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("k.txt");
        test::WriteFile(path, c.text);
        FakeWindow window;
        window.chosen = path;
        StringList keywords = OldKeywords();
        EXPECT_EQ(Import(window, keywords), "") << c.name;
        // On success the calls run choose, path, count, clear, so the result list is cleared only
        // after the count is shown.
        EXPECT_EQ(window.log, (Lines{"choose", "path", "count", "clear"})) << c.name;
        EXPECT_EQ(window.folderShown, "/opt/tavrisk/");
        EXPECT_EQ(window.edit5, path) << c.name;
        EXPECT_EQ(window.panel1, c.panel1) << c.name;
        EXPECT_EQ(keywords.Items(), c.entries) << c.name;
        EXPECT_TRUE(window.results.empty()) << c.name;
    }
}

// Lists as Linux editors write them are UTF-8; the import reads them as GBK
// text. Everything else is read byte for byte, and the two readers' line
// rules hold either way.
TEST(KeywordImport, Utf8ListsBecomeGbk) {
    // The UTF-8 byte-order mark. It is dropped only at the very start of the file.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string name;
        std::string text;
        std::string panel1;
        Lines entries;
    };
    // Only a file that is valid UTF-8 throughout is converted, and each character GBK lacks
    // becomes one '?'. A cut-off sequence, an overlong form, a surrogate, or a GBK line anywhere
    // makes the whole file read raw.
    const Case cases[] = {
        {"GBK Chinese stays",
         test::G("广州 服装 传真：\r\n深圳 电子 FAX:\r\n"),
         "2",
         {test::G("广州 服装 传真："), test::G("深圳 电子 FAX:")}},
        {"UTF-8 Chinese",
         "广州 服装 传真：\r\n深圳 电子 FAX:\r\n",
         "2",
         {test::G("广州 服装 传真："), test::G("深圳 电子 FAX:")}},
        {"UTF-8 with a byte-order mark", bom + "广州 服装\r\n上海\r\n", "2", {test::G("广州 服装"), test::G("上海")}},
        {"byte-order mark and ASCII", bom + "FAX machine\n", "1", {"FAX machine"}},
        {"byte-order mark alone", bom, "0", {}},
        {"byte-order mark and a line end", bom + "\r\n", "1", {""}},
        {"a mark after the start is a character", "a" + bom + "\r\n", "1", {"a?"}},
        {"pure ASCII untouched", "FAX machine\r\n~\\\x7F\x01\r\n", "2", {"FAX machine", "~\\\x7F\x01"}},
        {"outside GBK", "广州😀 한국\r\n", "1", {test::G("广州") + "? ??"}},
        {"UTF-8 then a GBK line: not UTF-8", "广州\r\n" + test::G("深圳") + "\r\n", "2", {"广州", test::G("深圳")}},
        {"cut off at the end: not UTF-8", "广州\xE5\xB9", "1", {"广州\xE5\xB9"}},
        {"overlong form: not UTF-8", "广州\xC0\xAF\r\n", "1", {"广州\xC0\xAF"}},
        {"surrogate: not UTF-8", "广州\xED\xA0\x80\r\n", "1", {"广州\xED\xA0\x80"}},
        {"UTF-8 lone CR, LF and CR LF",
         "广州\r深圳\n上海\r\n北京",
         "3",
         {test::G("广州"), test::G("深圳"), test::G("上海"), test::G("北京")}},
        {"UTF-8 with 0x00 in the second line",
         std::string("广州\r\n深\0圳\r\n上海\r\n", 23),
         "3",
         {test::G("广州"), test::G("深")}},
        {"UTF-8 with 0x1A after the first line",
         "广州\r\n\x1A深圳\r\n",
         "1",
         {test::G("广州"), "\x1A" + test::G("深圳")}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("k.txt");
        test::WriteFile(path, c.text);
        FakeWindow window;
        window.chosen = path;
        StringList keywords = OldKeywords();
        EXPECT_EQ(Import(window, keywords), "") << c.name;
        EXPECT_EQ(window.panel1, c.panel1) << c.name;
        EXPECT_EQ(keywords.Items(), c.entries) << c.name;
    }
}

// The file is read in blocks: a character across a block's end, and a list
// that shows it is not UTF-8 only after the first blocks.
TEST(KeywordImport, LongListsAcrossBlocks) {
    std::string utf8;
    Lines converted;
    for (int i = 0; utf8.size() < 200000; ++i) {
        // Lines of 1, 2 and 3 characters shift each character's place
        // against the block ends.
        const std::string line = std::string("广州深圳").substr(0, static_cast<std::size_t>(3 * (1 + i % 4)));
        utf8 += line + "\n";
        converted.push_back(test::G(line));
    }
    test::TempDir dir;
    test::WriteFile(dir.File("utf8.txt"), utf8);
    StringList keywords;
    LoadKeywordList(dir.File("utf8.txt"), keywords);
    EXPECT_EQ(keywords.Items(), converted);

    const std::string mixed = utf8 + test::G("上海") + "\n";
    test::WriteFile(dir.File("mixed.txt"), mixed);
    // The same StringList is loaded again, so the raw read must replace the earlier converted
    // entries. It must match LoadFromText on the same bytes.
    LoadKeywordList(dir.File("mixed.txt"), keywords);
    StringList raw;
    raw.LoadFromText(mixed);
    EXPECT_EQ(keywords.Items(), raw.Items());
}

// Text is passed on as soon as it is decided: ASCII at once, a GBK list at
// its first character; only UTF-8 is held to the end.
TEST(KeywordImport, TheDecoderHoldsOnlyWhatMayStillBeUtf8) {
    // passedBeforeEnd is how many bytes reached out before Finish. ASCII and GBK input pass all
    // their bytes. For UTF-8 after ASCII only "ab\r\n" passes, 4 bytes, and a list opening with
    // the mark passes nothing until Finish converts it.
    struct Case {
        std::string name;
        std::string text;
        std::size_t passedBeforeEnd;
        std::string whole;
    };
    const Case cases[] = {
        {"ASCII", "a\r\nb\r\n", 6, "a\r\nb\r\n"},
        {"GBK", test::G("广州") + "\r\nb", 7, test::G("广州") + "\r\nb"},
        {"UTF-8 after ASCII", "ab\r\n广州", 4, "ab\r\n" + test::G("广州")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF广州", 0, test::G("广州")},
    };
    for (const auto& c : cases) {
        // Byte by byte, so every character is cut by a block end.
        KeywordTextDecoder decoder;
        std::string out;
        for (const char byte : c.text) {
            decoder.Feed(std::string_view(&byte, 1), out);
        }
        EXPECT_EQ(out.size(), c.passedBeforeEnd) << c.name;
        decoder.Finish(out);
        EXPECT_EQ(out, c.whole) << c.name;
    }
}

// With no file chosen the import returns false after the one chooser call, and the field, panel,
// list and results keep their old values.
TEST(KeywordImport, CancellingChangesNothing) {
    FakeWindow window;
    StringList keywords = OldKeywords();
    EXPECT_FALSE(ImportKeywordList(window, keywords, "/opt/tavrisk/"));
    EXPECT_EQ(window.log, Lines{"choose"});
    EXPECT_EQ(window.edit5, "old.txt");
    EXPECT_EQ(window.panel1, "7");
    EXPECT_EQ(keywords.Items(), OldKeywords().Items());
    EXPECT_EQ(window.results, Lines{"020-12345678"});
}

// The count fails after the path is shown, so the log stops at "path". The message depends on the
// cause: a missing file, a missing or non-folder parent, a folder as the file, or a read that
// fails.
TEST(KeywordImport, FailedCountShowsOnlyThePath) {
    test::TempDir dir;
    test::WriteFile(dir.File("file.txt"), "a\r\n");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("none.txt"), "File not found"},
        {dir.File("no/such/k.txt"), "Invalid filename"},
        {dir.File("file.txt/k.txt"), "Invalid filename"},
        {dir.Path(), "File access denied"},
        {"/proc/self/mem", "I/O error 5"},  // opens, but its first block cannot be read
    };
    for (const auto& c : cases) {
        FakeWindow window;
        window.chosen = c.path;
        StringList keywords = OldKeywords();
        EXPECT_EQ(Import(window, keywords), c.message) << c.path;
        EXPECT_EQ(window.log, (Lines{"choose", "path"})) << c.path;
        EXPECT_EQ(window.edit5, c.path);
        EXPECT_EQ(window.panel1, "7");
        EXPECT_EQ(keywords.Items(), OldKeywords().Items());
        EXPECT_EQ(window.results, Lines{"020-12345678"});
    }
}

// The file is removed after the count is shown. The load then fails, which leaves the count of 2
// shown and the keyword list empty. The result list is not cleared, since clearing comes after the
// load.
TEST(KeywordImport, FailedLoadLeavesTheCountAndAnEmptyList) {
    // The file goes away between the count and the load.
    test::TempDir dir;
    const std::string path = dir.File("关键字.txt");
    test::WriteFile(path, "a\r\nb\r\n");
    FakeWindow window;
    window.chosen = path;
    window.afterCount = [&] { ASSERT_EQ(unlink(path.c_str()), 0); };
    StringList keywords = OldKeywords();
    EXPECT_EQ(Import(window, keywords), "Cannot open file " + test::G(path));
    EXPECT_EQ(window.log, (Lines{"choose", "path", "count"}));
    EXPECT_EQ(window.panel1, "2");
    EXPECT_EQ(keywords.Count(), 0U);
    EXPECT_EQ(window.results, Lines{"020-12345678"});
}

// A second import replaces the first list's three entries rather than adding to them, and updates
// the count and the path.
TEST(KeywordImport, SecondImportReplacesTheList) {
    test::TempDir dir;
    test::WriteFile(dir.File("one.txt"), "a\r\nb\r\nc\r\n");
    test::WriteFile(dir.File("two.txt"), "x\r\n");
    StringList keywords;
    FakeWindow window;
    window.chosen = dir.File("one.txt");
    ImportKeywordList(window, keywords, "/opt/tavrisk/");
    window.chosen = dir.File("two.txt");
    ImportKeywordList(window, keywords, "/opt/tavrisk/");
    EXPECT_EQ(keywords.Items(), Lines{"x"});
    EXPECT_EQ(window.panel1, "1");
    EXPECT_EQ(window.edit5, dir.File("two.txt"));
}

}  // namespace
}  // namespace tavrisk
