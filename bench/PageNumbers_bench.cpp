// Cost of writing a page's numbers to the run's journal (the -o file of
// tavrisk-harvest is the same LineAppender): number by number, each flushed
// to the disk, against the whole page in one write with one flush. The files
// live in the working folder, so the flushes reach a real disk (run it from
// the build folder, not on a tmpfs).
#include "files/ResultsJournal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> PageNumbers(std::size_t count) {
    std::vector<std::string> numbers;
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "0571-%08zu", 10000000 + i);
        numbers.emplace_back(number);
    }
    return numbers;
}

std::filesystem::path Folder() {
    return std::filesystem::current_path() / "tavrisk-page-numbers-bench";
}

void BM_JournalNumberByNumber(benchmark::State& state) {
    const std::vector<std::string> numbers = PageNumbers(static_cast<std::size_t>(state.range(0)));
    std::time_t start = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tavrisk::ResultsJournal journal;
        journal.Start(Folder().string(), start++);
        for (const std::string& number : numbers) {
            benchmark::DoNotOptimize(journal.Append(number));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(Folder());
}
BENCHMARK(BM_JournalNumberByNumber)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JournalOnePageInOneBatch(benchmark::State& state) {
    const std::vector<std::string> numbers = PageNumbers(static_cast<std::size_t>(state.range(0)));
    std::time_t start = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tavrisk::ResultsJournal journal;
        journal.Start(Folder().string(), start++);
        benchmark::DoNotOptimize(journal.AppendAll(numbers));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(Folder());
}
BENCHMARK(BM_JournalOnePageInOneBatch)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
