// Inputs the fuzz harnesses once broke the engine with, and small inputs from their corpora that
// reach deep (fixtures/fuzz/<harness>/): each is replayed through the C function its harness
// drives, and must come back as one JSON answer, either a success object or the error envelope.
// Some must give one answer in particular (see kExpected).
#include "bramwick_engine.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "xfa_fixture.h"

using namespace bwtest;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The data JSON of the fill_pdf harness.
const char *const kFillData =
    "{\"fields\":{\"form1.Page1.PersonalDetails.Name.FamilyName\":\"Li\","
    "\"form1.Page1.PersonalDetails.Name.GivenName\":\"Wei\"}}";

struct Harness {
    const char *folder;
    // Runs the input file through the engine and returns the answer text.
    std::string (*run)(const std::string &input, const TempDir &tmp);
};

std::string take(char *answer) {
    if (!answer) return "<null>";
    std::string text(answer);
    bw_free(answer);
    return text;
}

std::string onePath(char *(*fn)(const char *), const std::string &input) { return take(fn(input.c_str())); }

const Harness kHarnesses[] = {
    {"dump_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_dump, in); }},
    {"schema_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_schema, in); }},
    {"form_info_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_form_info, in); }},
    {"validate_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_validate, in); }},
    {"pdf_lines_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_pdf_lines, in); }},
    // The marked lines walk the same pages, and their shapes too: the text corpus serves both.
    {"pdf_lines_fuzz", [](const std::string &in, const TempDir &) { return onePath(bw_pdf_marked_lines, in); }},
    {"work_location_lov_fuzz",
     [](const std::string &in, const TempDir &) { return onePath(bw_work_location_lov, in); }},
    {"fill_pdf_fuzz",
     [](const std::string &in, const TempDir &tmp) {
         std::string out = (tmp.path / "out.pdf").string();
         return take(bw_fill(in.c_str(), out.c_str(), kFillData));
     }},
    {"fill_json_fuzz",
     [](const std::string &in, const TempDir &tmp) {
         std::string form = form_path("imm1295e.pdf"), out = (tmp.path / "out.pdf").string();
         std::string data = read_bytes(in);
         return take(bw_fill(form.c_str(), out.c_str(), data.c_str()));
     }},
};

std::vector<fs::path> fixturesOf(const char *folder) {
    std::vector<fs::path> out;
    fs::path dir = fs::path(BW_FIXTURES_DIR) / "fuzz" / folder;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename().string() != "README.md") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when the text is a well-formed answer, else what is wrong with it.
std::string answerFault(const std::string &text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return "not JSON";
    if (!j.is_object() || j.empty()) return "not a non-empty object";
    if (j.contains("error")) {
        if (j.size() != 1) return "error envelope with other members";
        if (!j["error"].is_string() || j["error"].get<std::string>().empty()) return "error is not a message";
    }
    return {};
}

const Harness *harnessOf(const std::string &folder) {
    for (const auto &h : kHarnesses)
        if (folder == h.folder) return &h;
    return nullptr;
}

// Fixtures whose answer is fixed: an error containing `error_part`, or (nullptr) a success.
struct Expected {
    const char *fixture;  // <harness>/<file>
    const char *error_part;
};

const Expected kExpected[] = {
    // A few kilobytes nesting 20 000 levels deep once took gigabytes of paths (quadratic in
    // the depth) before the walks bounded what they build.
    {"dump_fuzz/deep_data_value_every_level.pdf", "data: nested too deeply"},
    {"dump_fuzz/deep_data_value_after_sibling.pdf", "data: nested too deeply"},
    {"validate_fuzz/deep_data_value_every_level.pdf", "data: nested too deeply"},
    {"validate_fuzz/deep_data_value_after_sibling.pdf", "data: nested too deeply"},
    {"schema_fuzz/deep_named_template.pdf", "template: nested too deeply"},
    {"validate_fuzz/deep_named_template.pdf", "template: nested too deeply"},
    {"schema_fuzz/long_caption_deep_template.pdf", "template: nested too deeply"},
    {"schema_fuzz/long_caption_wide_template.pdf", "template: nested too deeply"},
    // Deep data with one value is an ordinary form: the bound must not refuse it.
    {"dump_fuzz/deep_data_one_value.pdf", nullptr},
    {"validate_fuzz/deep_data_one_value.pdf", nullptr},
    // A 1 KB data JSON naming the last instances of nested repeats once copied the datasets
    // into hundreds of megabytes before the fill bounded the elements it creates.
    {"fill_json_fuzz/nested_instance_copies.json", "实例复制过多"},
    {"fill_json_fuzz/list_rows_copied.json", nullptr},
    // A number too large to hold is data that does not parse, like any other.
    {"fill_json_fuzz/corpus_number_overflow.json", "data 不是合法 JSON: "},
    // The small form every damaged variant is made from reaches the end of each operation.
    {"dump_fuzz/small_form.pdf", nullptr},
    {"schema_fuzz/small_form.pdf", nullptr},
    {"validate_fuzz/small_form.pdf", nullptr},
    {"fill_pdf_fuzz/small_form.pdf", nullptr},
    {"work_location_lov_fuzz/small_form.pdf", nullptr},
    {"fill_pdf_fuzz/small_form_key_length_odd.pdf", "unsupported key length 129"},
    {"schema_fuzz/small_form_no_template.pdf", "PDF 无 template 包"},
    {"pdf_lines_fuzz/unbalanced_saves.pdf", nullptr},
    // A packet behind the JPEG filter once crashed qpdf in its AES decryption: the packets are
    // read through the lossless filters only, and one that cannot be read is named.
    {"dump_fuzz/small_form_datasets_dct.pdf", "datasets packet cannot be decoded: "},
    {"fill_pdf_fuzz/small_form_datasets_dct.pdf", "datasets packet cannot be decoded: "},
    {"validate_fuzz/small_form_datasets_dct.pdf", "datasets packet cannot be decoded: "},
    {"work_location_lov_fuzz/small_form_datasets_dct.pdf", "datasets packet cannot be decoded: "},
    {"schema_fuzz/small_form_template_dct.pdf", "template packet cannot be decoded: "},
    {"validate_fuzz/small_form_template_dct.pdf", "template packet cannot be decoded: "},
    // The template only lends labels to the dump, and a fill does not read it.
    {"dump_fuzz/small_form_template_dct.pdf", nullptr},
    {"fill_pdf_fuzz/small_form_template_dct.pdf", nullptr},
};

}  // namespace

TEST(FuzzRegression, FixturesWithAFixedAnswer) {
    for (const auto &e : kExpected) {
        SCOPED_TRACE(e.fixture);
        std::string name = e.fixture;
        const Harness *h = harnessOf(name.substr(0, name.find('/')));
        ASSERT_NE(h, nullptr);
        fs::path input = fs::path(BW_FIXTURES_DIR) / "fuzz" / name;
        ASSERT_TRUE(fs::is_regular_file(input));
        TempDir tmp;
        json answer = json::parse(h->run(input.string(), tmp), nullptr, false);
        ASSERT_TRUE(answer.is_object());
        if (e.error_part) {
            ASSERT_TRUE(answer.contains("error")) << answer.dump().substr(0, 300);
            EXPECT_NE(answer["error"].get<std::string>().find(e.error_part), std::string::npos)
                << answer["error"];
        } else {
            EXPECT_FALSE(answer.contains("error")) << answer.dump().substr(0, 300);
        }
    }
}

TEST(FuzzRegression, EveryFixtureGetsAnAnswer) {
    size_t replayed = 0;
    for (const auto &h : kHarnesses) {
        for (const auto &input : fixturesOf(h.folder)) {
            SCOPED_TRACE(std::string(h.folder) + "/" + input.filename().string());
            TempDir tmp;
            std::string answer = h.run(input.string(), tmp);
            EXPECT_EQ(answerFault(answer), "") << answer.substr(0, 300);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u) << "no fixtures under " << BW_FIXTURES_DIR << "/fuzz";
}
