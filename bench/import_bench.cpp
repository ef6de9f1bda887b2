// Importing a keyword list of a million lines: the count pass, the list
// loader, and the whole import as the Import command runs it.
#include "files/KeywordImport.h"
#include "platform/LineReader.h"
#include "platform/StringList.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr int kLines = 1000000;

// A keyword list as the builder writes them: product phrase, space, fax
// marker, CR LF; about 21 MB in GBK, 27 MB when saved as UTF-8.
class KeywordFile {
public:
    // Writes the list into a fresh folder made by mkdtemp, which fills in the XXXXXX of the
    // pattern in place; if that fails it throws, so no benchmark runs without its file. With i %
    // 1000 the million lines hold the numbers 0 to 999, each a thousand times, so a line runs from
    // 19 to 21 bytes in GBK and from 26 to 28 in UTF-8.
    explicit KeywordFile(bool utf8) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrisk-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern;
        path_ = dir_ + "/keywords.txt";
        const std::string product = utf8 ? std::string("广州 服装") : tavrisk::ToGbk("广州 服装");
        const std::string marker = utf8 ? std::string(" 传真：\r\n") : tavrisk::ToGbk(" 传真：\r\n");
        std::string text;
        // The reserve is 24 bytes a line, which covers the GBK lines; the longer UTF-8 lines may
        // still make the string grow while it is built.
        text.reserve(static_cast<std::size_t>(kLines) * 24);
        for (int i = 0; i < kLines; ++i) {
            text.append(product).append(std::to_string(i % 1000)).append(marker);
        }
        std::ofstream(path_, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes_ = text.size();
    }
    // Removes the whole folder with the file in it. The static instances below are destroyed, and
    // their folders removed, only at program exit.
    ~KeywordFile() { std::filesystem::remove_all(dir_); }
    KeywordFile(const KeywordFile&) = delete;
    KeywordFile& operator=(const KeywordFile&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::size_t Bytes() const { return bytes_; }

private:
    std::string dir_;
    std::string path_;
    std::size_t bytes_ = 0;
};

// Built on its first call only, then shared by every benchmark that reads the GBK list.
const KeywordFile& File() {
    static const KeywordFile file(false);
    return file;
}

const KeywordFile& Utf8File() {
    static const KeywordFile file(true);
    return file;
}

// Answers the import's window calls with no user: ChooseKeywordFile always returns the bench file,
// as if it had been picked, and the line-count text is kept in count for the check after the loop.
class BenchWindow : public tavrisk::KeywordImportWindow {
public:
    explicit BenchWindow(const KeywordFile& file) : file_(file) {}
    std::optional<std::string> ChooseKeywordFile(const std::string& /*folder*/) override { return file_.Path(); }
    void ShowKeywordFilePath(const std::string& /*path*/) override {}
    void SetLineCountText(const std::string& text) override { count = text; }
    void ClearResultList() override {}
    std::string count;

private:
    const KeywordFile& file_;
};

void BM_CountPass(benchmark::State& state) {
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(tavrisk::KeywordCountPass(File().Path()));
    }
    // Bytes per pass times the passes gives the throughput the report shows.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(File().Bytes()));
}

void BM_ListLoad(benchmark::State& state) {
    while (state.KeepRunning()) {
        tavrisk::StringList list;
        list.LoadFromFile(File().Path());
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(File().Bytes()));
}

// The same list object is refilled on every pass. After the loop the result is checked: the count
// text must read 1000000, and the first item must be the GBK line without its CR LF, for the UTF-8
// file too. So the import stores GBK whatever the file's encoding. A mismatch marks the benchmark
// as failed instead of reporting a time.
void Import(benchmark::State& state, const KeywordFile& file) {
    tavrisk::StringList keywords;
    BenchWindow window(file);
    while (state.KeepRunning()) {
        tavrisk::ImportKeywordList(window, keywords, "/");
    }
    if (window.count != std::to_string(kLines) || keywords.Count() != static_cast<std::size_t>(kLines) ||
        keywords.Item(0) != tavrisk::ToGbk("广州 服装0 传真：")) {
        state.SkipWithError("wrong lines");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.Bytes()));
}

void BM_Import(benchmark::State& state) {
    Import(state, File());
}

// The same list saved as UTF-8: held whole, converted, then cut.
void BM_ImportUtf8(benchmark::State& state) {
    Import(state, Utf8File());
}

}  // namespace

BENCHMARK(BM_CountPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportUtf8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
