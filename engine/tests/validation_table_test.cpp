// What the real forms' Validate button decides, one changed answer at a time: each table starts
// from a complete data set that validates clean and lists, per row, exactly which fields the
// check must report missing, malformed or only coloured red.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "xfa/validate.h"
#include "lib/fill.h"

namespace {

using json = nlohmann::json;

struct Row {
    std::string form;  // the blank form's file name
    std::string name;
    json fields;       // the complete set with this row's changes
    std::vector<std::string> missing, format_err, warnings;
};

// Rows print as their form and name (test names and failures read without pointer bytes).
void PrintTo(const Row &row, std::ostream *os) { *os << row.form << ": " << row.name; }

std::vector<std::string> texts(const json &row, const char *key) {
    std::vector<std::string> out;
    if (row.contains(key))
        for (const auto &t : row.at(key)) out.push_back(t.get<std::string>());
    return out;
}

std::vector<Row> tableRows() {
    std::vector<Row> rows;
    for (const char *table : {"validation_imm5257.json", "validation_imm1295.json"}) {
        std::ifstream in(std::string(BW_FIXTURES_DIR) + "/" + table);
        if (!in) {
            rows.push_back(Row{table, "table_missing", json::object(), {}, {}, {}});
            continue;
        }
        const json t = json::parse(in);
        for (const json &r : t.at("rows")) {
            Row row{t.at("form").get<std::string>(), r.at("name").get<std::string>(), t.at("complete"),
                    texts(r, "missing"), texts(r, "format_err"), texts(r, "warnings")};
            for (const auto &[path, value] : r.at("set").items()) row.fields[path] = value;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string testName(const testing::TestParamInfo<Row> &info) {
    std::string out = info.param.form.substr(0, info.param.form.find('.')) + "_";
    bool gap = false;
    for (char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && out.back() != '_') out += '_';
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out + "_" + std::to_string(info.index);
}

class FormTable : public testing::TestWithParam<Row> {};

TEST_P(FormTable, ReportsExactlyWhatTheFormsValidateButtonRefuses) {
    const Row &row = GetParam();
    ASSERT_NE(row.name, "table_missing") << row.form;
    const auto dir = std::filesystem::temp_directory_path() / ("bw_table_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "filled.pdf").string();
    testing::internal::CaptureStderr();
    bw::fill_data(std::string(BW_FORMS_DIR) + "/" + row.form, out, {{"fields", row.fields}});
    testing::internal::GetCapturedStderr();
    const bw::ValidationResult r = bw::acrobat_validate(out, false);
    std::filesystem::remove_all(dir);

    // The whole check ran: no section threw, every script loaded.
    EXPECT_TRUE(r.incomplete_sections.empty()) << testing::PrintToString(r.incomplete_sections);
    EXPECT_EQ(r.missing, row.missing);
    EXPECT_EQ(r.format_err, row.format_err);
    EXPECT_EQ(r.warnings, row.warnings);
}

INSTANTIATE_TEST_SUITE_P(RealForms, FormTable, testing::ValuesIn(tableRows()), testName);

}  // namespace
