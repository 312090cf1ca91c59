// The window over an archive of 10,000 cases of 3 members: shown with the sidebar filled, and one
// keystroke of the sidebar's quick filter. Peak memory of the process is reported with each.
#include <benchmark/benchmark.h>

#include <QTreeView>
#include <sys/resource.h>

#include "BenchApp.h"
#include "GeneratedArchive.h"
#include "Views/Common/AppStyle.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/RootView.h"
#include "Views/Sidebar/CaseSidebar.h"

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

AppStore &loadedStore() {
    static AppStore *store = [] {
        benchApp();
        applyAppLook();
        auto *s = new AppStore(AppStore::StartUp::none);
        s->openFolder(generatedArchive(10000));
        return s;
    }();
    return *store;
}

// Target: under 1 s.
void BM_WindowShownWithSidebar10000Cases(benchmark::State &state) {
    AppStore &store = loadedStore();
    for (auto _ : state) {
        MainWindow window(&store);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        if (window.rootView()->sidebar()->tree()->model()->rowCount() != 10000) state.SkipWithError("sidebar not filled");
    }
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_WindowShownWithSidebar10000Cases)->Unit(benchmark::kMillisecond)->Iterations(3);

// Target: under 16 ms.
void BM_SidebarFilterKeystroke10000Cases(benchmark::State &state) {
    AppStore &store = loadedStore();
    MainWindow window(&store);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    CaseSidebar *sidebar = window.rootView()->sidebar();
    bool longer = false;
    for (auto _ : state) {
        sidebar->setFilterText(longer ? QStringLiteral("case 12") : QStringLiteral("case 1"));  // one more letter, one less
        longer = !longer;
        QCoreApplication::processEvents();
    }
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_SidebarFilterKeystroke10000Cases)->Unit(benchmark::kMillisecond);

} // namespace
