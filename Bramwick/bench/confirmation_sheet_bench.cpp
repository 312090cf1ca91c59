// The confirmation sheet of the sample visitor's IMM 5257: the fill into a scratch file, its check,
// the rows, and the printed PDF, as `bramwick-cli review --pdf` makes it.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchApp.h"
#include "Forms/ConfirmationSheet.h"
#include "Forms/ConfirmationSheetPdf.h"
#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"
#include "Model/SampleData.h"

namespace {

void BM_ConfirmationSheetPdf_IMM5257(benchmark::State &state) {
    benchApp();
    const FormMapping *form = catalogForm("IMM5257");
    if (!form || SchemaCache::lookup("IMM5257").empty()) {
        state.SkipWithError("the IMM 5257 resources are missing");
        return;
    }
    QTemporaryDir out;
    size_t rows = 0;
    for (auto _ : state) {
        const ConfirmationSheet sheet = confirmationSheet(*form, demoProfile(), demoApplication(), {});
        if (!sheet.problem.empty()) {
            state.SkipWithError(sheet.problem.c_str());
            return;
        }
        const QString problem = writeConfirmationPdf(sheet, out.filePath(QStringLiteral("sheet.pdf")));
        if (!problem.isEmpty()) {
            state.SkipWithError(problem.toStdString().c_str());
            return;
        }
        rows = sheet.rows.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ConfirmationSheetPdf_IMM5257)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
