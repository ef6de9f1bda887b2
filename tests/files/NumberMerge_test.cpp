/*
 * Exercises MergeFiles, which joins the chosen source files, sorts their lines, drops duplicates
 * and writes the result to a destination. It also covers MergeCopy with JoinedFile, the step that
 * builds the joined copy, and RunMergeCommand, which drives the same merge through a MergeUi. A
 * parameter table fixes the byte-level rules for line ends, hyphens, letter case, 0x00 bytes and
 * GBK text. Single tests cover sources or destinations that fail, destinations that are also
 * sources, very long names and large inputs. Failures arrive as SystemError, and ErrorOf hands
 * back their message so it can be compared.
 */
#include "files/NumberMerge.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using test::G;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One table row: the source contents are written to in0.txt, in1.txt and so on in vector order,
// and count is both the value MergeFiles returns and the number at the end of its status text.
struct MergeCase {
    std::string name;
    std::vector<std::string> sources;  // file contents, in the order chosen
    std::string result;                // the destination's bytes
    std::size_t count;
};

// The rows expect lines to compare as if hyphens were skipped: 0101-2222222 goes before
// 010-3333333 because 0101 beats 0103, while 05711234567 and 0571-1234567 both stay, the hyphened
// one first. Lines equal but for letter case keep only the first one met. A CR, an LF or a CRLF
// ends a line and each output line ends in CRLF. A source without a final break runs into the
// next, so 222 and 333 give 222333. A 0x00 byte ends all input, the later sources included.
const MergeCase kCases[] = {
    {"two files",
     {"0571-1111111\r\n0571-2222222\r\n", "0571-1111111\r\n010-3333333\r\n"},
     "010-3333333\r\n0571-1111111\r\n0571-2222222\r\n",
     3},
    {"one file", {"333\r\n111\r\n222\r\n111\r\n"}, "111\r\n222\r\n333\r\n", 3},
    {"no final line break runs into the next source", {"111\r\n222", "333\r\n"}, "111\r\n222333\r\n", 2},
    {"empty lines give one empty line at the top", {"b\r\n\r\na\r\n", "\r\n\r\n"}, "\r\na\r\nb\r\n", 3},
    {"the first of equal lines is kept with its case", {"ABC\r\n", "abc\r\n"}, "ABC\r\n", 1},
    {"... whichever case comes first", {"abc\r\nAbc\r\nABC\r\n"}, "abc\r\n", 1},
    {"hyphen variants both stay", {"05711234567\r\n0571-1234567\r\n"}, "0571-1234567\r\n05711234567\r\n", 2},
    {"hyphens weigh less than digits", {"010-3333333\r\n0101-2222222\r\n"}, "0101-2222222\r\n010-3333333\r\n", 2},
    {"lone CRs and LFs end lines", {"3\r1\r2\r", "5\n4\n"}, "1\r\n2\r\n3\r\n4\r\n5\r\n", 5},
    {"a 0x00 byte ends everything", {std::string("b\r\na\0c\r\n", 7), "d\r\n"}, "a\r\nb\r\n", 2},
    {"a 0x00 right after a line end", {std::string("b\r\n\0", 4), "a\r\n"}, "b\r\n", 1},
    {"empty sources", {"", ""}, "", 0},
    {"Chinese lines in GBK order", {G("上海\r\n北京\r\n上海\r\n")}, G("北京\r\n上海\r\n"), 2},
};

class MergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, WritesTheSortedLinesAndTheCount) {
    const MergeCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
        paths.push_back(dir.File("in" + std::to_string(i) + ".txt"));
        WriteFile(paths.back(), c.sources[i]);
    }
    const std::string dest = dir.File("out.txt");
    std::vector<std::string> status;
    // The callback must be called exactly once, with the completion text followed by the same
    // count the call returns.
    EXPECT_EQ(MergeFiles(paths, dest, [&](const std::string& s) { status.push_back(s); }), c.count);
    EXPECT_EQ(ReadFile(dest), c.result);
    EXPECT_EQ(status, std::vector<std::string>{G("文件合并整理完毕！共计：") + std::to_string(c.count)});
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
        EXPECT_EQ(ReadFile(paths[i]), c.sources[i]) << "a source was written";
    }
    // Nothing but the sources and the result is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
              static_cast<std::ptrdiff_t>(c.sources.size() + 1));
}

// Test names may hold only letters, digits and underscores, so every other byte of the case name
// becomes an underscore: "two files" gives two_files. The cast to unsigned char keeps isalnum
// defined for the high bytes of non-ASCII text.
INSTANTIATE_TEST_SUITE_P(Merge, MergeTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char ch : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
    }
    return name;
});

// Returns the message of a thrown SystemError, or "(no error)" when f returns normally; any other
// exception passes through to the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SystemError& e) {
        return e.Message();
    }
    return "(no error)";
}

TEST(Merge, ASourceThatCannotBeOpenedStopsTheCopyButTheEarlierOnesAreSaved) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(dir.File("in" + std::to_string(i) + ".txt"));
        // Sources hold 9, 8, 7, 6 and 5 in that order, one line each.
        WriteFile(paths.back(), std::to_string(9 - i) + "\r\n");
    }
    // The third source is missing when it is opened, so the copy stops after 9 and 8. Their sorted
    // merge still replaces the destination, the count of 2 is reported and only then does the
    // error leave MergeFiles.
    std::filesystem::remove(paths[2]);  // gone after it was chosen
    const std::string dest = dir.File("out.txt");
    WriteFile(dest, "old\r\n");
    std::vector<std::string> status;
    EXPECT_EQ(ErrorOf([&] { MergeFiles(paths, dest, [&](const std::string& s) { status.push_back(s); }); }),
              "Cannot open file " + paths[2]);
    // The old line of the destination is not among the result.
    EXPECT_EQ(ReadFile(dest), "8\r\n9\r\n");
    EXPECT_EQ(status, std::vector<std::string>{G("文件合并整理完毕！共计：2")});
}

TEST(Merge, ADestinationThatCannotBeCreatedReportsTheLoadError) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    WriteFile(source, "1\r\n");
    std::vector<std::string> status;
    auto merge = [&](const std::string& dest) {
        return ErrorOf([&] { MergeFiles({source}, dest, [&](const std::string& s) { status.push_back(s); }); });
    };
    // Its folder is missing: nothing to load either.
    const std::string missing = dir.File("no/such/folder/out.txt");
    // Both failures carry the open message of the load rather than the create message, and neither
    // reports a count.
    EXPECT_EQ(merge(missing), "Cannot open file " + missing);
    // It is a folder.
    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(merge(folder), "Cannot open file " + folder);
    EXPECT_TRUE(status.empty()) << "the status keeps the busy text";
    EXPECT_EQ(ReadFile(source), "1\r\n");
    // Only in.txt and the folder remain, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// A read-only destination (by its permission bits, for root too): the copy
// is refused, the old content is loaded and its save is refused too.
TEST(Merge, AReadOnlyDestinationIsNotReplaced) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    const std::string dest = dir.File("out.txt");
    WriteFile(source, "1\r\n");
    WriteFile(dest, "b\r\na\r\n");
    // The permission bits alone make the file read-only, so the refusal shows even when the tests
    // run as root.
    chmod(dest.c_str(), 0444);
    std::vector<std::string> status;
    EXPECT_EQ(ErrorOf([&] { MergeFiles({source}, dest, [&](const std::string& s) { status.push_back(s); }); }),
              "Cannot create file " + dest);
    EXPECT_EQ(ReadFile(dest), "b\r\na\r\n");
    EXPECT_TRUE(status.empty());
}

// A pipe or a device where the result would go is neither read (it may
// never end) nor replaced by a file.
TEST(Merge, ADestinationThatIsNoRegularFileIsRefused) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    WriteFile(source, "1\r\n");
    std::vector<std::string> refused = {dir.File("fifo")};
    ASSERT_EQ(mkfifo(refused[0].c_str(), 0666), 0);
    // The device cases are added only where a device node could be made; the link to it checks
    // that links to such files are refused too.
    const bool haveDevice = test::MakeNullDevice(dir.File("null"));
    if (haveDevice) {
        refused.push_back(dir.File("null"));
        refused.push_back(dir.File("link-to-null"));
        std::filesystem::create_symlink(dir.File("null"), refused.back());
    }
    for (const auto& dest : refused) {
        std::vector<std::string> status;
        EXPECT_EQ(ErrorOf([&] { MergeFiles({source}, dest, [&](const std::string& s) { status.push_back(s); }); }),
                  "Cannot create file " + dest);
        EXPECT_TRUE(status.empty()) << dest;
    }
    struct stat st = {};
    // The fifo must still be a fifo afterwards and must not have been replaced by a regular file.
    EXPECT_TRUE(stat(dir.File("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    if (!haveDevice) {
        // The skip comes after the fifo checks so that they still count where no device node can
        // be made.
        GTEST_SKIP() << "device nodes cannot be made here (needs root)";
    }
    EXPECT_TRUE(lstat(dir.File("null").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
    // The four entries are in.txt, fifo, null and the link: no result or temporary file was made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// The joined sources wait in a temporary file named after the destination:
// for the longest names the folder takes, both it and the result's
// temporary file still fit.
TEST(Merge, WritesDestinationsWithTheLongestNames) {
    // 255 bytes is the usual limit for a single name on Linux filesystems, so these lengths pass
    // only if the temporary names derived from the destination stay within it.
    for (const std::size_t length : {243U, 250U, 255U}) {
        TempDir dir;
        const std::string source = dir.File("in.txt");
        WriteFile(source, "2\r\n1\r\n");
        const std::string dest = dir.File(std::string(length, 'n'));
        EXPECT_EQ(MergeFiles({source}, dest, [](const std::string&) {}), 2U) << length;
        EXPECT_EQ(ReadFile(dest), "1\r\n2\r\n");
        // Two entries, the source and the result: both temporary files are gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << length;
    }
}

TEST(Merge, ARefusedSaveLeavesTheOldDestinationWhole) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    const std::string dest = dir.File("out.txt");
    WriteFile(source, "2\r\n1\r\n");
    WriteFile(dest, "old\r\n");
    // The hook throws just before the rename, so the finished result never takes the destination's
    // place.
    AtomicWriteTestHook::BeforeRename() = [](const std::string&) { throw SystemError("Stream write error"); };
    std::vector<std::string> status;
    EXPECT_EQ(ErrorOf([&] { MergeFiles({source}, dest, [&](const std::string& s) { status.push_back(s); }); }),
              "Stream write error");
    // The hook is global state, so it is cleared at once to keep it out of later tests.
    AtomicWriteTestHook::BeforeRename() = nullptr;
    EXPECT_EQ(ReadFile(dest), "old\r\n");
    EXPECT_TRUE(status.empty());
    // Two entries: the temporary file of the refused save was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// A source that cannot be read stops the copy. When the destination is
// itself a source that was not yet copied whole, sorting the partial copy
// would drop its lines: it stays as it was. Once it was copied, the merge
// of what was read goes on as usual.
TEST(Merge, AnUnreadableSourceNeverCostsTheDestinationItsLines) {
    struct Case {
        const char* name;
        std::vector<std::string> order;  // "dest", "new", "gone" (a missing file), "dir" (a folder)
        std::string result;
    };
    // In the last row dest (2, 1) is copied first and the missing file then stops the copy, so the
    // merge of what was read sorts dest to 1, 2 and new.txt's 3 is never read. In the other rows
    // the failure comes before dest was copied, so dest keeps 2, 1.
    const Case cases[] = {
        {"missing before it", {"new", "gone", "dest"}, "2\r\n1\r\n"},
        {"folder before it", {"dir", "dest"}, "2\r\n1\r\n"},
        {"missing first", {"gone", "new", "dest"}, "2\r\n1\r\n"},
        {"missing after it", {"dest", "gone", "new"}, "1\r\n2\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string dest = dir.File("master.txt");
        WriteFile(dest, "2\r\n1\r\n");
        WriteFile(dir.File("new.txt"), "3\r\n");
        std::filesystem::create_directory(dir.File("dir"));
        std::vector<std::string> sources;
        for (const auto& name : c.order) {
            // "dest" maps to master.txt and "new" to new.txt; any other name is used as it stands,
            // so "gone" names a file that does not exist and "dir" the folder.
            sources.push_back(name == "dest" ? dest : dir.File(name == "new" ? "new.txt" : name));
        }
        std::vector<std::string> status;
        // The failing source is the second entry when dest or new comes first, and otherwise the
        // first: gone, gone, dir and gone in the four rows.
        const std::string failed = c.order[0] == "dest" ? sources[1] : (c.order[0] == "new" ? sources[1] : sources[0]);
        EXPECT_EQ(ErrorOf([&] { MergeFiles(sources, dest, [&](const std::string& s) { status.push_back(s); }); }),
                  "Cannot open file " + failed)
            << c.name;
        EXPECT_EQ(ReadFile(dest), c.result) << c.name;
        // A count is reported only when the merge went on, which happens only when dest was copied
        // first.
        EXPECT_EQ(status.size(), c.order[0] == "dest" ? 1U : 0U) << c.name;
    }
}

// The destination may be one of the sources, under its own name, another
// spelling of its path or a link: all of its lines are merged.
TEST(Merge, ADestinationThatIsASourceLosesNoLine) {
    TempDir dir;
    const std::string a = dir.File("a.txt");
    const std::string b = dir.File("b.txt");
    const std::string link = dir.File("link.txt");
    std::filesystem::create_symlink(a, link);
    // The plain path, a path with a /./ step, a path with a doubled slash and the symlink all name
    // a.txt.
    const std::vector<std::string> spellings = {a, dir.Path() + "/./a.txt", dir.Path() + "//a.txt", link};
    for (const auto& dest : spellings) {
        SCOPED_TRACE(dest);
        WriteFile(a, "3\r\n1\r\n");
        WriteFile(b, "2\r\n1\r\n");
        // b holds 2, 1 and a holds 3, 1, which makes three distinct lines, written back into
        // a.txt.
        EXPECT_EQ(MergeFiles({b, a}, dest, [](const std::string&) {}), 3U);
        EXPECT_EQ(ReadFile(a), "1\r\n2\r\n3\r\n");
        EXPECT_EQ(ReadFile(b), "2\r\n1\r\n");
        // The link stays a link, so the result went to its target and did not replace the link
        // itself.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

TEST(Merge, CopiesLargeSourcesWhole) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 30000; ++i) {
        // 7919 shares no factor with 30000, so (i * 7919) % 30000 takes each value from 0 to 29999
        // once, and the lines run from 100000 to 129999, each once.
        big += std::to_string(100000 + (i * 7919) % 30000) + "\r\n";  // every number once, shuffled
    }
    // Each line is 8 bytes, 240000 in all, which is more than three times 61440.
    ASSERT_GT(big.size(), 3 * 61440U);
    const std::string source = dir.File("big.txt");
    WriteFile(source, big);
    const std::string dest = dir.File("out.txt");
    // Every line of the second copy duplicates one of the first, so the count stays 30000 and the
    // output is as long as one source.
    EXPECT_EQ(MergeFiles({source, source}, dest, [](const std::string&) {}), 30000U);
    const std::string out = ReadFile(dest);
    EXPECT_EQ(out.size(), big.size());
    EXPECT_EQ(out.substr(0, 16), "100000\r\n100001\r\n");
}

// A 0x00 byte ends the text: a source of megabytes of them after two lines
// gives a joined copy of those two lines, not of the megabytes. The sources
// after it count for nothing, but one that cannot be opened is still told.
TEST(Merge, TheJoinedCopyHoldsOnlyTheLinesThatCount) {
    TempDir dir;
    const std::string nuls = dir.File("nuls.txt");
    // Two lines, then 3 * 61440 + 17 zero bytes, then a line that must not count.
    WriteFile(nuls, "020-2\r\n0571-1\r\n" + std::string(3 * 61440 + 17, '\0') + "010-3\r\n");
    WriteFile(dir.File("later.txt"), "010-4\r\n");
    const std::string dest = dir.File("out.txt");
    {
        JoinedFile joined;
        MergeCopy({nuls, dir.File("later.txt")}, dest, joined);
        EXPECT_EQ(ReadFile(joined.Path()), "020-2\r\n0571-1\r\n");
        // Both sources count as copied, although nothing was taken from later.txt.
        EXPECT_EQ(joined.SourcesCopied(), 2U);
    }
    EXPECT_EQ(MergeFiles({nuls, dir.File("later.txt")}, dest, [](const std::string&) {}), 2U);
    // 020-2 sorts before 0571-1 because 2 is below 5 at the second digit.
    EXPECT_EQ(ReadFile(dest), "020-2\r\n0571-1\r\n");
    JoinedFile joined;
    // A missing source after the zero bytes still throws, although its content would count for
    // nothing.
    EXPECT_THROW(MergeCopy({nuls, dir.File("missing.txt")}, dest, joined), SystemError);
}

// The window side: dialogs, pointer and status panel, recorded in order.
class FakeUi : public MergeUi {
public:
    // An unset optional stands for a cancelled dialog: nullopt for sources cancels the open dialog
    // and nullopt for destination cancels the save dialog.
    std::optional<std::vector<std::string>> sources;
    std::optional<std::string> destination;
    std::vector<std::string> events;

    std::optional<std::vector<std::string>> ChooseSources() override {
        events.emplace_back("open dialog");
        return sources;
    }
    std::optional<std::string> ChooseDestination() override {
        events.emplace_back("save dialog");
        return destination;
    }
    void SetBusyPointer(bool busy) override { events.emplace_back(busy ? "busy" : "arrow"); }
    void SetStatusText(const std::string& text) override { events.push_back("status " + text); }
    void RepaintNow() override { events.emplace_back("repaint"); }
};

// Each case leaves one dialog's answer unset or gives an empty source list; none may reach the
// busy pointer.
TEST(MergeCommand, CancellingEitherDialogTouchesNothing) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    WriteFile(source, "1\r\n");
    FakeUi cancelOpen;
    cancelOpen.destination = dir.File("out.txt");
    RunMergeCommand(cancelOpen);
    EXPECT_EQ(cancelOpen.events, std::vector<std::string>{"open dialog"});

    FakeUi cancelSave;
    cancelSave.sources = std::vector<std::string>{source};
    RunMergeCommand(cancelSave);
    EXPECT_EQ(cancelSave.events, (std::vector<std::string>{"open dialog", "save dialog"}));

    FakeUi nothingChosen;
    nothingChosen.sources = std::vector<std::string>{};
    nothingChosen.destination = dir.File("out.txt");
    RunMergeCommand(nothingChosen);
    EXPECT_EQ(nothingChosen.events, (std::vector<std::string>{"open dialog", "save dialog"}));
    // An empty list of sources creates no destination file, even though a destination was chosen.
    EXPECT_FALSE(test::FileExists(dir.File("out.txt")));
}

TEST(MergeCommand, ShowsTheBusyTextThenTheCountAndRestoresThePointer) {
    TempDir dir;
    const std::string source = dir.File("in.txt");
    WriteFile(source, "2\r\n1\r\n");
    FakeUi ui;
    ui.sources = std::vector<std::string>{source};
    ui.destination = dir.File("out.txt");
    RunMergeCommand(ui);
    // The busy text is repainted at once, before the merge runs; the count replaces it, and the
    // pointer comes back last.
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{"open dialog", "save dialog", "busy", "status " + G("数据正处理中..."),
                                        "repaint", "status " + G("文件合并整理完毕！共计：2"), "arrow"}));
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "1\r\n2\r\n");
}

TEST(MergeCommand, RestoresThePointerWhenTheMergeFails) {
    TempDir dir;
    FakeUi ui;
    const std::string missing = dir.File("missing.txt");
    ui.sources = std::vector<std::string>{missing};
    ui.destination = dir.File("out.txt");
    EXPECT_EQ(ErrorOf([&] { RunMergeCommand(ui); }), "Cannot open file " + missing);
    // The missing source still gets a count of 0 shown before the error leaves, and the pointer is
    // restored after it.
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{"open dialog", "save dialog", "busy", "status " + G("数据正处理中..."),
                                        "repaint", "status " + G("文件合并整理完毕！共计：0"), "arrow"}));
    // The destination reads back empty after the failed merge.
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "");

    FakeUi bad;
    bad.sources = std::vector<std::string>{missing};
    bad.destination = dir.File("no/folder/out.txt");
    // When the destination cannot be opened no count is shown: the busy text stays and only the
    // pointer is restored.
    EXPECT_EQ(ErrorOf([&] { RunMergeCommand(bad); }), "Cannot open file " + *bad.destination);
    EXPECT_EQ(bad.events.back(), "arrow");
    EXPECT_EQ(bad.events[bad.events.size() - 2], "repaint") << "the busy text stays";
}

}  // namespace
}  // namespace tavrisk
