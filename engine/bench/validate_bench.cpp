// Validation of the real IMM 5257, blank and filled, beside the fill of the same form; the
// per-unit counters show where the time goes (script compilation is most of "libs").
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "xfa/validate.h"
#include "lib/fill.h"
#include "lib/loaded_form.h"

namespace {

const std::string kImm5257 = std::string(BW_FORMS_DIR) + "/imm5257e.pdf";

// Fill data in the {"fields": {path: value}} shape that bw_fill takes, keyed by full data paths
// built from two section prefixes. The same data serves both the filled validation and the fill
// reference.
nlohmann::json personalData() {
    const std::string pd = "form1.Page1.PersonalDetails.";
    const std::string pp = "form1.Page2.MaritalStatus.SectionA.Passport.";
    nlohmann::json f = {{pd + "Name.FamilyName", "WANG"},
                        {pd + "Name.GivenName", "LEI"},
                        {pd + "Sex.Sex", "Female"},
                        {pd + "DOBYear", "1990"},
                        {pd + "DOBMonth", "07"},
                        {pd + "DOBDay", "15"},
                        {pd + "PlaceBirthCity", "Shanghai"},
                        {pd + "PlaceBirthCountry", "202"},
                        {pd + "Citizenship.Citizenship", "202"},
                        {pp + "PassportNum.PassportNum", "E12345678"},
                        {pp + "CountryofIssue.CountryofIssue", "202"},
                        {pp + "IssueDate.IssueDate", "2019-03-01"},
                        {pp + "ExpiryDate", "2029-02-28"}};
    return {{"fields", f}};
}

// A path in the system temporary folder with the process id appended, so copies made by benchmark
// runs in separate processes do not overwrite each other. For example, "bw_validate_bench_filled"
// in process 4242 gives ".../bw_validate_bench_filled4242.pdf".
std::string tempPdf(const char *name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".pdf"))
        .string();
}

// Each script unit's milliseconds become a counter named "<unit>_ms"; for example, "libs" becomes
// "libs_ms".
void addUnitCounters(benchmark::State &state, const bw::ValidationResult &r) {
    for (const auto &[unit, ms] : r.unit_ms) state.counters[unit + "_ms"] = ms;
}

// wholeFile opens the PDF on every iteration through acrobat_validate; the other two validate
// packets loaded once, with the scripts run in a child process or in this process.
enum class Run { wholeFile, packetsInChild, packetsInProcess };

void validate(benchmark::State &state, const std::string &pdf, Run run = Run::wholeFile) {
    bw::ValidationResult last;
    // Loaded before the timed loop, so the packet runs measure the validation without the cost of
    // opening the file.
    const bw::LoadedForm form = bw::load_form(pdf);
    bw::ValidationOptions options;
    // Only packetsInProcess runs the scripts in this process; both other modes ask for a child
    // process.
    options.isolate = run != Run::packetsInProcess;
    for (auto _ : state) {
        if (run == Run::wholeFile) last = bw::acrobat_validate(pdf, false);
        else last = bw::validate_packets(*form.template_, form.datasets, options);
        // The report is built inside the loop and kept from being optimised away, so its cost is
        // part of the measured time.
        benchmark::DoNotOptimize(bw::acrobat_report(last, false));
    }
    // The counters come from the last iteration only.
    addUnitCounters(state, last);
    state.counters["missing"] = double(last.missing.size());
}

void BM_Validate_Imm5257Blank(benchmark::State &state) { validate(state, kImm5257); }
BENCHMARK(BM_Validate_Imm5257Blank)->Unit(benchmark::kMillisecond);

void BM_Validate_Imm5257Filled(benchmark::State &state) {
    const std::string out = tempPdf("bw_validate_bench_filled");
    // A failed fill skips the benchmark with the fill's message, and validation never runs on a
    // missing file.
    try {
        bw::fill_data(kImm5257, out, personalData());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    validate(state, out);
    std::filesystem::remove(out);
}
BENCHMARK(BM_Validate_Imm5257Filled)->Unit(benchmark::kMillisecond);

// Where the time goes: the same check without opening the file (the scripts in a child, then in
// this process).
void BM_Validate_Imm5257Filled_Packets(benchmark::State &state) {
    const std::string out = tempPdf("bw_validate_bench_filled_packets");
    bw::fill_data(kImm5257, out, personalData());
    // range(0) is 1 for a child process and 0 for this process, matching the Arg(1) and Arg(0)
    // registrations below.
    validate(state, out, state.range(0) ? Run::packetsInChild : Run::packetsInProcess);
    std::filesystem::remove(out);
}
BENCHMARK(BM_Validate_Imm5257Filled_Packets)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The fill of the same form, the measure the validation is compared with.
void BM_Validate_FillReference_Imm5257(benchmark::State &state) {
    const std::string out = tempPdf("bw_validate_bench_fill");
    const nlohmann::json data = personalData();
    // Every iteration overwrites the same output path; the first failure marks the benchmark
    // skipped and leaves the loop, so the file is still removed.
    for (auto _ : state) {
        try {
            bw::fill_data(kImm5257, out, data);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_Validate_FillReference_Imm5257)->Unit(benchmark::kMillisecond);

}  // namespace
