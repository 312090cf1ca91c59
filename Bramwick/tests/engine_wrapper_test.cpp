// The engine wrapper: decoding of engine answers into records and BWError, the records' JSON
// form and look-ups, and the wrapper against the real engine on the blank forms.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EngineClient/BWError.h"
#include "EngineClient/BWRecords.h"
#include "EngineClient/Bramwick.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs `f` and returns the BWError it throws; fails the test when it throws nothing.
BWError errorOf(const std::function<void()> &f) {
    // The BWError is returned by value; any other exception or none at all records a failure and
    // gives a placeholder core error, so the caller's checks still run.
    try {
        f();
    } catch (const BWError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "threw another exception: " << e.what();
        return BWError::core("<other exception>");
    }
    ADD_FAILURE() << "threw nothing";
    return BWError::core("<nothing thrown>");
}

// A decoder's name for messages and a call that only decodes, its result dropped since these tests
// look only at what it throws.
struct Decoder {
    const char *name;
    std::function<void(const std::string &)> decode;
};

const std::vector<Decoder> &allDecoders() {
    using namespace Bramwick::detail;
    // Built once on first use and shared by the tests that run every decoder.
    static const std::vector<Decoder> decoders = {
        {"fill", [](const std::string &a) { decodeFill(a); }},
        {"validate", [](const std::string &a) { decodeValidate(a); }},
        {"schema", [](const std::string &a) { decodeSchema(a); }},
        {"dump", [](const std::string &a) { decodeDump(a); }},
        {"pdfLines", [](const std::string &a) { decodePdfLines(a); }},
        {"pdfMarkedLines", [](const std::string &a) { decodePdfMarkedLines(a); }},
        {"workLocationLOV", [](const std::string &a) { decodeWorkLocationLOV(a); }},
    };
    return decoders;
}

const Decoder &decoder(const std::string &name) {
    for (const auto &d : allDecoders())
        if (name == d.name) return d;
    // An unknown name is a mistake in the test; errorOf reports it as another exception.
    throw std::logic_error("no decoder " + name);
}

}  // namespace

// ---- BWError ----

TEST(BWErrorTest, DisplayTextsAndWhat) {
    struct Case {
        BWError error;
        BWError::Kind kind;
        std::string display;
    } cases[] = {
        {BWError::core("no XFA"), BWError::Kind::core, "no XFA"},
        {BWError::core("字段格式校验未通过:"), BWError::Kind::core, "字段格式校验未通过:"},
        {BWError::decode("key 'group' not found"), BWError::Kind::decode, "返回解析失败：key 'group' not found"},
        {BWError::nullReturn(), BWError::Kind::nullReturn, "核心返回空"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind) << c.display;
        EXPECT_EQ(c.error.displayText(), c.display);
        // what() seen through std::exception is the same as the display text.
        const std::exception &asStd = c.error;
        EXPECT_EQ(std::string(asStd.what()), c.display);
    }
    // The same message of a different kind is a different error.
    EXPECT_NE(BWError::core("x"), BWError::decode("x"));
}

// ---- taking the engine's buffer ----

namespace {
// File-level counters, because the release function is passed as a plain function pointer and
// cannot capture anything.
int releases = 0;
char *released = nullptr;
void countingRelease(char *p) {
    ++releases;
    released = p;
    // The tests' buffers come from malloc, so they are freed here as well as counted.
    std::free(p);
}
}  // namespace

TEST(EngineAnswerTest, NullAnswerIsNullReturnAndReleasesNothing) {
    releases = 0;
    // A null answer is a null return, and the release function is never called with null.
    BWError e = errorOf([] { Bramwick::detail::takeAnswer(nullptr, countingRelease); });
    EXPECT_EQ(e.kind(), BWError::Kind::nullReturn);
    EXPECT_EQ(e.displayText(), "核心返回空");
    EXPECT_EQ(releases, 0);
}

TEST(EngineAnswerTest, AnswerIsCopiedThenReleasedOnce) {
    releases = 0;
    const char text[] = "{\"lines\":[\"日本\"]}";
    char *buffer = static_cast<char *>(std::malloc(sizeof text));
    std::memcpy(buffer, text, sizeof text);
    // The text is copied out before the buffer is released, once and with the very pointer given.
    std::string copy = Bramwick::detail::takeAnswer(buffer, countingRelease);
    EXPECT_EQ(copy, text);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(released, buffer);
}

// ---- error envelope ----

TEST(EngineAnswerTest, ErrorEnvelopeIsCoreForEveryOperation) {
    // The empty message checks that an empty error text still counts as a core error.
    const std::string messages[] = {"no XFA", "data 不是合法 JSON: parse error", ""};
    for (const auto &d : allDecoders()) {
        for (const auto &m : messages) {
            // Each decoder gets the answer {"error": m}.
            BWError e = errorOf([&] { d.decode(json{{"error", m}}.dump()); });
            EXPECT_EQ(e.kind(), BWError::Kind::core) << d.name << " " << m;
            EXPECT_EQ(e.message(), m) << d.name;
            EXPECT_EQ(std::string(e.what()), m) << d.name;
        }
    }
}

TEST(EngineAnswerTest, SuccessAnswersAreNeverTakenForErrors) {
    using namespace Bramwick::detail;
    EXPECT_EQ(decodeFill(R"({"count":0,"ok":true})"), 0);
    // The count is returned even when ok is false.
    EXPECT_EQ(decodeFill(R"({"count":42,"ok":false})"), 42);  // ok is read, not acted on
    // An "error" member that is not text is no envelope: the success shape decides.
    EXPECT_EQ(decodeFill(R"({"count":7,"error":5,"ok":true})"), 7);
    EXPECT_EQ(decodeFill(R"({"count":7,"error":null,"ok":true})"), 7);
    EXPECT_TRUE(decodeDump(R"({"fields":[]})").empty());
}

// ---- answers of the wrong shape ----

TEST(EngineAnswerTest, WrongShapesFailWithDecode) {
    struct Case {
        const char *op;
        const char *answer;
        const char *mentions;  // part of the decoder's description, or "" when any will do
    } cases[] = {
        {"fill", R"({"ok":true})", "count"},
        {"fill", R"({"count":3})", "ok"},
        {"fill", R"({"count":"3","ok":true})", "count"},
        {"fill", R"({"count":1.5,"ok":true})", "count"},
        {"fill", R"({"count":18446744073709551615,"ok":true})", "count"},
        {"fill", R"({"count":1,"ok":"true"})", "ok"},
        {"schema", R"({"fields":[{"label":"L","path":"p","required":true,"type":"text"}]})", "group"},
        {"schema", R"({"fields":[{"group":"G","label":"L","path":"p","required":"yes","type":"text"}]})", "required"},
        {"schema", R"({"fields":[{"group":"G","label":"L","options":{},"path":"p","required":true,"type":"text"}]})", ""},
        {"schema", R"({"fields":[{"group":"G","label":"L","options":[{"value":"1"}],"path":"p","required":true,"type":"choice"}]})", "label"},
        {"schema", R"({"fields":{}})", ""},
        {"dump", R"({"fields":[{"path":"form1.A"}]})", "value"},
        {"dump", R"({"fields":[{"path":"form1.A","value":3}]})", "value"},
        {"dump", R"({"fields":[1]})", ""},
        {"dump", R"({"items":[]})", "fields"},
        {"dump", R"([])", ""},
        {"dump", R"({)", ""},
        {"dump", "", ""},
        {"dump", "{\"fields\":[{\"path\":\"a\",\"value\":\"\xff\"}]}", ""},
        {"pdfLines", R"({"lines":["a",2]})", ""},
        {"pdfLines", R"({"lines":"a"})", "lines"},
        {"pdfMarkedLines", R"({"lines":[{"bold":false,"lightness":0,"mark":"ticked","size":9,"text":"a"}]})", "ticked"},
        {"pdfMarkedLines", R"({"lines":[{"bold":false,"lightness":0,"mark":"none","size":"9","text":"a"}]})", "size"},
        {"pdfMarkedLines", R"({"lines":[{"bold":false,"lightness":0,"mark":"none","size":9}]})", "text"},
        {"pdfMarkedLines", R"({"lines":[{"bold":0,"lightness":0,"mark":"none","size":9,"text":"a"}]})", "bold"},
        {"validate", R"({"format_err":[],"missing":[],"report":""})", "full"},
        {"validate", R"({"formatErr":[],"full":true,"missing":[],"report":""})", "format_err"},
        {"validate", R"({"format_err":[],"full":true,"missing":[{"path":"p"}],"report":""})", "label"},
        {"validate", R"({"format_err":[],"full":1,"missing":[],"report":""})", "full"},
        {"workLocationLOV", R"({"cities":[],"provinces":[]})", "cities"},
        {"workLocationLOV", R"({"cities":{"11":[{"code":"8634"}]},"provinces":[]})", "label"},
        {"workLocationLOV", R"({"cities":{}})", "provinces"},
    };
    // Among the cases: 1.5 and 18446744073709551615 (2^64 − 1, above the largest std::int64_t) are
    // not an acceptable count, a byte 0xFF is not valid UTF-8, and an empty answer is not JSON;
    // each must fail as a decode error.
    for (const auto &c : cases) {
        BWError e = errorOf([&] { decoder(c.op).decode(c.answer); });
        EXPECT_EQ(e.kind(), BWError::Kind::decode) << c.op << " " << c.answer << " -> " << e.what();
        EXPECT_FALSE(e.message().empty()) << c.op << " " << c.answer;
        EXPECT_THAT(e.displayText(), StartsWith("返回解析失败：")) << c.op << " " << c.answer;
        // The mentions text is part of the message; an empty one matches any message.
        EXPECT_THAT(e.message(), HasSubstr(c.mentions)) << c.op << " " << c.answer;
    }
}

// ---- answers of the right shape ----

TEST(EngineAnswerTest, SchemaOptionsMayBeAbsent) {
    // The first field has no "options" key, the second a list, the third an empty list.
    auto specs = Bramwick::detail::decodeSchema(
        R"({"fields":[)"
        R"({"group":"个人","label":"Family name","path":"form1.A","required":true,"type":"text"},)"
        R"({"group":"个人","label":"Sex","options":[{"label":"Female","value":"F"}],"path":"form1.B","required":false,"type":"choice"},)"
        R"({"group":"","label":"","options":[],"path":"form1.C","required":false,"type":"choice"}]})");
    ASSERT_EQ(specs.size(), 3u);
    // The member order is path, label, type, group, required, options.
    EXPECT_EQ(specs[0], (BWFieldSpec{"form1.A", "Family name", "text", "个人", true, std::nullopt}));
    EXPECT_EQ(specs[1], (BWFieldSpec{"form1.B", "Sex", "choice", "个人", false,
                                     std::vector<BWFieldOption>{{"F", "Female"}}}));
    // An empty list stays an empty list and is not read as absent.
    ASSERT_TRUE(specs[2].options.has_value());  // an empty list is not an absent one
    EXPECT_TRUE(specs[2].options->empty());
}

TEST(EngineAnswerTest, DecodesEveryShape) {
    using namespace Bramwick::detail;
    EXPECT_EQ(decodeDump(R"({"fields":[{"path":"form1.A[1].B","value":"中文"},{"path":"x","value":""}]})"),
              (std::vector<BWField>{{"form1.A[1].B", "中文"}, {"x", ""}}));
    EXPECT_EQ(decodePdfLines(R"({"lines":["第一行","","Line 3"]})"),
              (std::vector<std::string>{"第一行", "", "Line 3"}));
    // When a line has no label, its label is its text; a marked line's label drops the mark.
    EXPECT_EQ(decodePdfMarkedLines(
                  R"({"lines":[{"bold":true,"lightness":0.14,"mark":"none","size":10.5,"text":"3. 婚姻状况"},)"
                  R"({"bold":false,"label":"已婚 Married","lightness":0,"mark":"filled","size":10.5,"text":"● 已婚 Married"}]})"),
              (std::vector<BWTextLine>{{"3. 婚姻状况", "3. 婚姻状况", BWMark::none, 10.5, true, 0.14},
                                       {"● 已婚 Married", "已婚 Married", BWMark::filled, 10.5, false, 0}}));

    // Keys in the engine's spelling, such as "format_err", decode into the record's members.
    BWValidation v = decodeValidate(
        R"({"format_err":[{"label":"Date","path":"form1.D"}],"full":false,)"
        R"("missing":[{"label":"Name","path":"form1.N"}],"report":"报告\n"})");
    EXPECT_EQ(v.missing, (std::vector<BWIssue>{{"form1.N", "Name"}}));
    EXPECT_EQ(v.formatErr, (std::vector<BWIssue>{{"form1.D", "Date"}}));
    EXPECT_EQ(v.report, "报告\n");
    EXPECT_FALSE(v.full);

    // Cities are keyed by province code; a province with an empty list keeps its key.
    BWWorkLocationLOV lov = decodeWorkLocationLOV(
        R"({"cities":{"11":[{"code":"8634","label":"Vancouver"}],"12":[]},"provinces":[{"code":"11","label":"BC"}]})");
    EXPECT_EQ(lov.provinces, (std::vector<BWWorkLocationLOV::Item>{{"11", "BC"}}));
    ASSERT_EQ(lov.cities.size(), 2u);
    EXPECT_EQ(lov.cities.at("11"), (std::vector<BWWorkLocationLOV::Item>{{"8634", "Vancouver"}}));
    EXPECT_TRUE(lov.cities.at("12").empty());
}

// ---- records ----

TEST(BWRecordsTest, ValidationPassedOnlyWhenNothingMissingOrMalformed) {
    const BWIssue issue{"form1.A", "A"};
    struct Case {
        std::vector<BWIssue> missing, formatErr;
        bool full, passed;
    } cases[] = {
        {{}, {}, true, true},
        {{}, {}, false, false},  // a check that did not run to its end has not passed
        {{issue}, {}, true, false},
        {{}, {issue}, true, false},
    };
    for (const auto &c : cases) {
        // Members not named are default; each case sets only the two lists and full.
        BWValidation v{.missing = c.missing, .formatErr = c.formatErr, .full = c.full};
        EXPECT_EQ(v.passed(), c.passed) << c.missing.size() << c.formatErr.size() << c.full;
    }
}

TEST(BWRecordsTest, FieldSpecEncodingLeavesOutAbsentOptions) {
    // With no options the key is left out; nlohmann orders an object's keys alphabetically.
    BWFieldSpec plain{"form1.A", "姓", "text", "个人", true, std::nullopt};
    EXPECT_EQ(json(plain).dump(), R"({"group":"个人","label":"姓","path":"form1.A","required":true,"type":"text"})");

    BWFieldSpec withOptions = plain;
    withOptions.options = std::vector<BWFieldOption>{{"M", "Male"}};
    EXPECT_EQ(json(withOptions).dump(),
              R"({"group":"个人","label":"姓","options":[{"label":"Male","value":"M"}],"path":"form1.A","required":true,"type":"text"})");

    BWFieldSpec emptyOptions = plain;
    emptyOptions.options = std::vector<BWFieldOption>{};
    // Each form decodes back to an equal value, an empty list included.
    for (const auto &spec : {plain, withOptions, emptyOptions})
        EXPECT_EQ(json::parse(json(spec).dump()).get<BWFieldSpec>(), spec);
}

TEST(BWRecordsTest, RecordsRoundTripThroughTheirJson) {
    // Every member set, including warnings and incomplete.
    BWValidation v{.missing = {{"p1", "L1"}}, .formatErr = {{"p2", "L2"}}, .warnings = {{"p3", "L3"}},
                   .report = "r", .full = false, .incomplete = {"validateX: boom"}};
    EXPECT_EQ(json(v).dump(), R"({"format_err":[{"label":"L2","path":"p2"}],"full":false,"incomplete":["validateX: boom"],)"
                              R"("missing":[{"label":"L1","path":"p1"}],"report":"r","warnings":[{"label":"L3","path":"p3"}]})");
    EXPECT_EQ(json(v).get<BWValidation>(), v);
    // An answer without warnings and reasons (an older engine's) still reads.
    const BWValidation older = json::parse(R"({"format_err":[],"full":true,"missing":[],"report":""})").get<BWValidation>();
    EXPECT_TRUE(older.warnings.empty() && older.incomplete.empty() && older.passed());

    // Provinces, then cities by province code.
    BWWorkLocationLOV lov{{{"11", "BC"}}, {{"11", {{"8634", "Vancouver"}}}, {"12", {}}}};
    EXPECT_EQ(json(lov).get<BWWorkLocationLOV>(), lov);
    BWField f{"a", "b"};
    EXPECT_EQ(json(f).get<BWField>(), f);
}

TEST(BWRecordsTest, EqualValuesHashAlike) {
    BWFieldSpec a{"p", "l", "choice", "g", false, std::vector<BWFieldOption>{{"1", "One"}}};
    BWFieldSpec b = a;
    BWFieldSpec absent = a;
    absent.options.reset();
    BWFieldSpec empty = a;
    empty.options = std::vector<BWFieldOption>{};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<BWFieldSpec>{}(a), std::hash<BWFieldSpec>{}(b));
    EXPECT_NE(absent, empty);
    std::unordered_set<BWFieldSpec> set{a, b, absent, empty};
    // a and b are equal and count once; absent and empty options differ, so three remain.
    EXPECT_EQ(set.size(), 3u);

    // Two fields with one path but different values are different values.
    std::unordered_set<BWField> fields{{"p", "1"}, {"p", "2"}, {"p", "1"}};
    // Equal paths with different values stay two entries; the repeated pair counts once.
    EXPECT_EQ(fields.size(), 2u);
    BWWorkLocationLOV l1{{{"11", "BC"}}, {{"11", {}}}};
    BWWorkLocationLOV l2 = l1;
    EXPECT_EQ(std::hash<BWWorkLocationLOV>{}(l1), std::hash<BWWorkLocationLOV>{}(l2));
    // One added city makes the lists unequal.
    l2.cities["11"].push_back({"1", "X"});
    EXPECT_NE(l1, l2);
}

// ---- work-location look-ups ----

TEST(WorkLocationLookupTest, TranslatesCodesAndLabelsAndLeavesTheRest) {
    // "02" is the code of one province and the label of another: codes win.
    const BWWorkLocationLOV lov{
        {{"11", "BC"}, {"02", "NS"}, {"07", "02"}, {"09", "BC"}},
        {{"11", {{"8634", "Vancouver"}, {"8670", "Vanderhoof"}, {"9000", "Vancouver"}}}, {"02", {}}},
    };
    // Looking "02" up as a province gives the code "02" rather than province 07, whose label is
    // "02"; "BC" gives the first match, 11; province 07 has no city list, so its cities come back
    // unchanged; and a province given as "BC" is not found, so the city comes back unchanged.
    struct Case {
        const char *what;
        std::string got, expected;
    } cases[] = {
        {"provinceLabel of a code", lov.provinceLabel("11"), "BC"},
        {"provinceLabel of an unknown code", lov.provinceLabel("99"), "99"},
        {"provinceLabel of a label", lov.provinceLabel("BC"), "BC"},
        {"provinceCode of a code", lov.provinceCode("11"), "11"},
        {"provinceCode of a label (first match)", lov.provinceCode("BC"), "11"},
        {"provinceCode of a code that is also a label", lov.provinceCode("02"), "02"},
        {"provinceCode of neither", lov.provinceCode("Ontario"), "Ontario"},
        {"provinceCode of empty", lov.provinceCode(""), ""},
        {"cityLabel", lov.cityLabel("8634", "11"), "Vancouver"},
        {"cityLabel of an unknown city", lov.cityLabel("1", "11"), "1"},
        {"cityLabel in a province without cities", lov.cityLabel("8634", "02"), "8634"},
        {"cityLabel in a province without a list", lov.cityLabel("8634", "07"), "8634"},
        {"cityCode of a label (first match)", lov.cityCode("Vancouver", "11"), "8634"},
        {"cityCode of a code", lov.cityCode("8670", "11"), "8670"},
        {"cityCode of neither", lov.cityCode("Toronto", "11"), "Toronto"},
        {"cityCode in a province without a list", lov.cityCode("Vancouver", "07"), "Vancouver"},
        {"cityCode with the province given by label", lov.cityCode("Vancouver", "BC"), "Vancouver"},
    };
    // Each look-up gives back its input unchanged when nothing matches.
    for (const auto &c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// ---- the real engine on the blank forms ----

namespace {
// The forms directory is set by the build as BW_FORMS_DIR.
const std::string kForms = BW_FORMS_DIR;
const std::string kImm1295 = kForms + "/imm1295e.pdf";
const std::string kImm5257 = kForms + "/imm5257e.pdf";

// A scratch path of this process (several builds may run these tests at once).
fs::path scratch(const std::string &name) {
    // The process id in the name keeps runs of these tests at the same time from sharing files.
    return fs::temp_directory_path() / ("bramwick-wrapper-test-" + std::to_string(getpid()) + "-" + name);
}
}  // namespace

TEST(EngineWrapperRealFormsTest, WorkLocationListsOfImm1295) {
    BWWorkLocationLOV lov = Bramwick::workLocationLOV(kImm1295);
    // Thirteen provinces in the blank form's list.
    EXPECT_EQ(lov.provinces.size(), 13u);
    EXPECT_EQ(lov.provinceCode("BC"), "11");
    EXPECT_EQ(lov.provinceLabel("11"), "BC");
    EXPECT_EQ(lov.cityCode("Vancouver", "11"), "8634");
    EXPECT_EQ(lov.cityLabel("8634", "11"), "Vancouver");
    // Every province has an entry in the cities map, even if that list is empty.
    for (const auto &p : lov.provinces) EXPECT_TRUE(lov.cities.count(p.code)) << p.code;
}

TEST(EngineWrapperRealFormsTest, DumpAndSchemaOfBothForms) {
    for (const auto &form : {kImm5257, kImm1295}) {
        std::vector<BWField> fields = Bramwick::dump(form);
        EXPECT_FALSE(fields.empty()) << form;
        std::vector<BWFieldSpec> specs = Bramwick::schema(form);
        ASSERT_FALSE(specs.empty()) << form;
        bool someOptions = false;
        for (const auto &s : specs) {
            EXPECT_THAT(s.path, StartsWith("form1.")) << form;
            // At least one field must have a non-empty list of options.
            someOptions = someOptions || (s.options && !s.options->empty());
        }
        EXPECT_TRUE(someOptions) << form << ": no drop-down has choices";
    }
}

TEST(EngineWrapperRealFormsTest, ValidateAndPdfLinesOfTheBlankImm5257) {
    BWValidation v = Bramwick::validate(kImm5257);
    // A blank form does not pass, and the report is not empty.
    EXPECT_FALSE(v.passed());
    EXPECT_FALSE(v.report.empty());
    bool maritalStatus = false;
    for (const auto &issue : v.missing) {
        EXPECT_FALSE(issue.label.empty()) << issue.path;
        maritalStatus = maritalStatus || issue.path == "form1.Page1.MaritalStatus.SectionA.MaritalStatus";
    }
    EXPECT_TRUE(maritalStatus) << "the blank form's marital status is not reported missing";

    std::vector<std::string> lines = Bramwick::pdfLines(kImm5257);
    ASSERT_FALSE(lines.empty());
    // The blank form's first text line is "Please wait...".
    EXPECT_EQ(lines.front(), "Please wait...");
}

// The options of a page printed by Chromium, with their marks, through the C interface.
TEST(EngineWrapperRealFormsTest, MarkedLinesOfAPrintedPage) {
    const std::vector<BWTextLine> lines = Bramwick::pdfMarkedLines(
        std::string(BW_SOURCE_DIR) + "/engine/tests/fixtures/pdf_text/option_marks_chromium.pdf");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "1. Marital status");
    EXPECT_EQ(lines[0].mark, BWMark::none);
    EXPECT_TRUE(lines[0].bold);
    EXPECT_NEAR(lines[0].size, 10.5, 0.1);
    // Unselected and selected options carry open and filled marks, each with its label.
    EXPECT_EQ((std::pair{lines[1].label, lines[1].mark}), (std::pair{std::string("Single"), BWMark::open}));
    EXPECT_EQ((std::pair{lines[2].label, lines[2].mark}), (std::pair{std::string("Married"), BWMark::filled}));
    EXPECT_FALSE(lines[2].bold);
}

TEST(EngineWrapperRealFormsTest, EngineFailuresArriveAsCore) {
    const std::string missing = scratch("no-such-form.pdf").string();
    // A form that does not exist is an engine failure and arrives as a core error with a message.
    BWError dumpError = errorOf([&] { Bramwick::dump(missing); });
    EXPECT_EQ(dumpError.kind(), BWError::Kind::core) << dumpError.what();
    EXPECT_FALSE(dumpError.message().empty());

    // A path that is not valid UTF-8 gives exactly the core error "invalid path".
    BWError pathError = errorOf([] { Bramwick::schema("\xff\xfe.pdf"); });
    EXPECT_EQ(pathError, BWError::core("invalid path"));

    const std::string out = scratch("out.pdf").string();
    // Data that is not JSON is refused before anything is written.
    BWError dataError = errorOf([&] { Bramwick::fill(kImm5257, out, "{"); });
    EXPECT_EQ(dataError.kind(), BWError::Kind::core);
    EXPECT_THAT(dataError.message(), StartsWith("data 不是合法 JSON: "));
    EXPECT_FALSE(fs::exists(out));
}

TEST(EngineWrapperRealFormsTest, FillThenDumpGivesTheValueBack) {
    const fs::path dir = scratch("fill");
    fs::create_directories(dir);
    const std::string out = (dir / "filled.pdf").string();
    // Removes an output left by an earlier run, so the dump reads this run's file.
    fs::remove(out);
    const std::string path = "form1.Page1.PersonalDetails.Name.FamilyName";
    // The answer is the number of fields filled, one here.
    std::int64_t count = Bramwick::fill(kImm5257, out, json{{"fields", {{path, "O'Brien-Wang"}}}}.dump());
    EXPECT_EQ(count, 1);
    bool found = false;
    for (const auto &f : Bramwick::dump(out))
        if (f.path == path) found = (f.value == "O'Brien-Wang");
    EXPECT_TRUE(found) << "the filled family name is not in the dump of the output";

    // The engine's data check is a core error whose text reaches the screen unchanged.
    const std::string rejected = (dir / "rejected.pdf").string();
    // The engine's format check rejects "王" as a family name; the message names the field's path
    // and no output is written.
    BWError e = errorOf([&] { Bramwick::fill(kImm5257, rejected, json{{"fields", {{path, "王"}}}}.dump()); });
    EXPECT_EQ(e.kind(), BWError::Kind::core);
    EXPECT_THAT(e.displayText(), StartsWith("字段格式校验未通过:"));
    EXPECT_THAT(e.displayText(), HasSubstr(path));
    EXPECT_FALSE(fs::exists(rejected));
    // Removes the scratch folder and its files.
    fs::remove_all(dir);
}
