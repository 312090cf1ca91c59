// Form facts (edition, updates, certification check) of the real IMM 5257 beside the qpdf floor.
#include <string>

#include <benchmark/benchmark.h>

#include "floor.h"
#include "lib/form_info.h"

namespace {

const std::string kInfoForm = std::string(BW_FORMS_DIR) + "/imm5257e.pdf";

void BM_FormInfo_Imm5257(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(bw::form_info(kInfoForm));
}
BENCHMARK(BM_FormInfo_Imm5257)->Unit(benchmark::kMillisecond);

}  // namespace
