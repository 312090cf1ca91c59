// Reload of generated archives (runs on the main thread at start-up and after every change on disk).
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "GeneratedArchive.h"

namespace {

void reload(benchmark::State &state, int cases) {
    benchApp();
    const QString root = generatedArchive(cases);
    for (auto _ : state) {
        AppStore store(AppStore::StartUp::none);
        store.openFolder(root);  // one full reload
        if (store.cases().size() != size_t(cases)) state.SkipWithError("archive not loaded");
        benchmark::DoNotOptimize(store.cases().data());
    }
}

void BM_ReloadArchive1000x3(benchmark::State &state) { reload(state, 1000); }
BENCHMARK(BM_ReloadArchive1000x3)->Unit(benchmark::kMillisecond)->Iterations(5);

// Target: under 1.5 s.
void BM_ReloadArchive10000x3(benchmark::State &state) { reload(state, 10000); }
BENCHMARK(BM_ReloadArchive10000x3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
