// Cost of keeping a harvest in a state file: starting and resuming a run over
// a list of 1,000,000 keywords (the list read and hashed, the state read and
// written; the state holds positions, not the list), and the state written
// after every page as the de-duplication memory grows, by atomic replacement
// flushed to disk.
#include "harvest/RunKeeper.h"
#include "harvest/RunState.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    fs::path dir = fs::temp_directory_path() / "tavrisk-runstate-bench";
    fs::create_directories(dir);
    return dir;
}

const std::string& MillionList() {
    static const std::string path = [] {
        std::string file = (Folder() / "million.txt").string();
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 1'000'000; ++i) out << "product phrase " << i << " fax\r\n";
        return file;
    }();
    return path;
}

std::int64_t Now() {
    return 1'800'000'000;
}

// Start (no state yet) or resume (a state in the middle of the list): the
// list read as the program imports it, named by its hash, and the state
// opened, which takes its locks and writes it once.
void StartOrResume(benchmark::State& state, bool resume) {
    const std::string& list = MillionList();
    const std::string statePath = (Folder() / "million.state").string();
    const std::string output = (Folder() / "million-out.txt").string();
    std::ofstream(output, std::ios::trunc).close();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        fs::remove(statePath);
        if (resume) {
            tavrisk::RunKeeper first(statePath, Now);
            first.Open(tavrisk::IdentifyList(list), 1'000'000, output, 76, true, std::nullopt,
                       [](std::int64_t) { return std::string("kw"); });
            first.PageDone(654'321, "product phrase 654321 fax", 30, 0, 0, {"021-12345678"}, 1, 0);
        }
        state.ResumeTiming();
        tavrisk::StringList keywords;
        keywords.LoadFromFile(list);
        tavrisk::RunKeeper keeper(statePath, Now);
        const auto place = keeper.Open(
            tavrisk::IdentifyList(list), static_cast<std::int64_t>(keywords.Count()), output, 76, true, std::nullopt,
            [&keywords](std::int64_t i) { return keywords.Item(static_cast<std::size_t>(i)); });
        benchmark::DoNotOptimize(place.KeywordIndex);
    }
    state.counters["state_bytes"] = static_cast<double>(fs::file_size(statePath));
}

void BM_StartMillionKeywords(benchmark::State& state) {
    StartOrResume(state, false);
}
void BM_ResumeMillionKeywords(benchmark::State& state) {
    StartOrResume(state, true);
}
BENCHMARK(BM_StartMillionKeywords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResumeMillionKeywords)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page's record with a de-duplication memory of range(0) numbers.
void BM_StateWritePerPage(benchmark::State& state) {
    const std::string statePath = (Folder() / "page.state").string();
    tavrisk::RunState s;
    s.Dedupe = true;
    for (std::int64_t i = 0; i < state.range(0); ++i) s.Seen.push_back("0571-" + std::to_string(10'000'000 + i));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        ++s.PageOffset;
        tavrisk::SaveRunState(statePath, s);
    }
    state.counters["state_bytes"] = static_cast<double>(fs::file_size(statePath));
}
BENCHMARK(BM_StateWritePerPage)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// 10,000 pages recorded, each with no new number: the memory the keeper
// holds stays flat (the pace keeps the last hour's pages only).
void BM_TenThousandPagesMemory(benchmark::State& state) {
    const std::string statePath = (Folder() / "flat.state").string();
    const std::string output = (Folder() / "flat-out.txt").string();
    const std::string list = (Folder() / "flat-list.txt").string();
    std::ofstream(list, std::ios::trunc) << "a\r\n";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        fs::remove(statePath);
        std::int64_t now = 1'800'000'000;
        tavrisk::RunKeeper keeper(statePath, [&now] { return now; });
        keeper.Open(tavrisk::IdentifyList(list), 1, output, 76, true, std::nullopt,
                    [](std::int64_t) { return std::string("a"); });
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        for (int page = 0; page < 10'000; ++page) {
            now += 5;
            keeper.PageDone(0, "a", page * 10, 0, 0, {}, 0, 0);
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        state.counters["maxrss_growth_kb"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
        state.counters["recent_pages_kept"] = static_cast<double>(keeper.State().RecentPages.size());
    }
}
BENCHMARK(BM_TenThousandPagesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
