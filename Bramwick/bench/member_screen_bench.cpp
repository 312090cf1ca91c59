// Selecting a member: the member screen of the sample family's principal built and laid out.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchApp.h"
#include "Forms/WorkLocationList.h"
#include "Model/AppStore.h"
#include "Views/Common/AppStyle.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/RecordEditor.h"

namespace {

void BM_MemberScreen_SamplePrincipal(benchmark::State &state) {
    benchApp();
    applyAppLook();
    QTemporaryDir dir;
    AppStore store(AppStore::StartUp::none);
    store.openFolder(dir.path());
    store.seedSampleCases();
    const auto principal = store.cases().front().members.front().folder;
    store.setSelection(principal);
    const MemberBinding binding = *store.selectedMemberBinding();
    workLocationList();  // read once per process, before any screen
    for (auto _ : state) {
        MemberPage detail(&store, binding, QStringLiteral("张三"));
        detail.resize(960, 760);
        detail.show();
        QCoreApplication::processEvents();  // layout and the first paint requests
        benchmark::DoNotOptimize(detail.profileEditor()->widget());
    }
}
BENCHMARK(BM_MemberScreen_SamplePrincipal)->Unit(benchmark::kMillisecond);

} // namespace
