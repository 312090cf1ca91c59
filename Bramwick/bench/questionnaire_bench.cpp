// A client's questionnaire export read and parsed as the review screen's import does it: the
// engine's marked lines of a two-page print (Chromium, option marks drawn), the template check,
// and the questions read. Target: under 100 ms.
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "Questionnaire/QuestionnaireParser.h"

namespace {

void BM_QuestionnaireParse_TwoPageExport(benchmark::State &state) {
    benchApp();
    const QString pdf = QStringLiteral(BW_SOURCE_DIR "/Bramwick/tests/fixtures/questionnaire/other-version-chromium.pdf");
    size_t items = 0;
    for (auto _ : state) {
        try {
            const Questionnaire q = QuestionnaireParser::parse(pdf, "inland-tr");
            items = q.items.size();
            benchmark::DoNotOptimize(q.items.data());
        } catch (const QuestionnaireParser::ParseError &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["questions"] = double(items);
}
BENCHMARK(BM_QuestionnaireParse_TwoPageExport)->Unit(benchmark::kMillisecond);

}  // namespace
