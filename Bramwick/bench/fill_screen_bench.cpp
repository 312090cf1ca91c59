// Tapping a form in the forms list: the fill screen of the sample visitor's IMM 5257 from the tap
// to its first screen of rows rendered (the rows read in the background, the first of them laid
// out and painted; the others are built in the following turns of the event loop).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>

#include "BenchApp.h"
#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"
#include "Model/SampleData.h"
#include "Views/Common/AppStyle.h"
#include "Views/Fill/FormFillPage.h"

namespace {

// The application set up and the IMM 5257 mapping, or none (the benchmark skipped) when the
// resources are missing.
const FormMapping *visitorForm(benchmark::State &state) {
    benchApp();
    applyAppLook();
    const FormMapping *form = catalogForm("IMM5257");
    if (!form || SchemaCache::lookup("IMM5257").empty()) {
        state.SkipWithError("the IMM 5257 resources are missing");
        return nullptr;
    }
    return form;
}

void BM_FillScreen_TapToRowsRendered_IMM5257(benchmark::State &state) {
    QTemporaryDir folder;
    const FormMapping *form = visitorForm(state);
    if (!form) return;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        FormFillPage::markTap();
        FormFillPage sheet(*form, demoProfile(), demoApplication(), folder.path());
        sheet.resize(950, 760);
        sheet.show();
        while (sheet.loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The first rows laid out and painted; the rest follow in later turns of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(sheet.rowsArea()->viewport()->grab());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);  // closing the screen is not timed
        rows = sheet.views().size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FillScreen_TapToRowsRendered_IMM5257)->Unit(benchmark::kMillisecond)->UseManualTime();

// "一键填写PDF并校验" clicked on the sample visitor's IMM 5257 until the verdict is painted: the
// fill, its check and the form's facts in the background, then the status or the success panel.
void BM_FillScreen_ClickToVerdictPainted_IMM5257(benchmark::State &state) {
    QTemporaryDir folder;
    const FormMapping *form = visitorForm(state);
    if (!form) return;
    FormFillPage sheet(*form, demoProfile(), demoApplication(), folder.path());
    sheet.resize(950, 760);
    sheet.show();
    while (sheet.loading() || !sheet.rowsBuilt()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        sheet.fill();
        while (sheet.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(sheet.grab());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!sheet.result()) {
            state.SkipWithError(sheet.errorText().toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_FillScreen_ClickToVerdictPainted_IMM5257)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
