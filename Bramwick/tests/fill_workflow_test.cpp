// Filling and checking a member's form: output naming, the data sent to the engine, and whole
// fills of the real forms from the sample records.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <map>
#include <set>

#include "Forms/FillWorkflow.h"
#include "EngineClient/Bramwick.h"
#include "Forms/SchemaCache.h"
#include "Forms/OptionText.h"
#include "Model/AppResources.h"
#include "Forms/FormCatalog.h"
#include "Model/SampleData.h"

namespace {

// Opening the file write-only creates it empty. A failed open ends the calling test through
// ASSERT_TRUE, which returns only from this helper.
void touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The expected name is one above the highest version among names of the form base + "_v" + digits
// + ".pdf". For example, v1 and v3 give v4, while "vx" is ignored. Each case gets its own fresh
// temporary folder, so one case's files never count in the next.
TEST(NextOutputURL, TakesOneMoreThanTheHighestVersion) {
    struct Case {
        std::vector<const char *> files;
        const char *expected;
    };
    // In the last case "v007" reads as 7, so the highest version is 10 and the result is v11.
    const Case cases[] = {
        {{}, "IMM5257_ZHANG_v1.pdf"},
        {{"IMM5257_ZHANG_v1.pdf", "IMM5257_ZHANG_v3.pdf", "IMM5257_ZHANG_vx.pdf"}, "IMM5257_ZHANG_v4.pdf"},
        // Other names, empty and signed versions, another member's name and other forms do not count.
        {{"IMM5257_ZHANG_v.pdf", "IMM5257_ZHANG_v-7.pdf", "IMM5257_ZHANG_v+7.pdf", "IMM5257_ZHANGSAN_v9.pdf",
          "IMM1295_ZHANG_v8.pdf", "IMM5257_ZHANG_v5.pdf.bak", "notes.txt"},
         "IMM5257_ZHANG_v1.pdf"},
        // Versions are numbers, not texts: v10 is above v9.
        {{"IMM5257_ZHANG_v9.pdf", "IMM5257_ZHANG_v10.pdf", "IMM5257_ZHANG_v007.pdf"}, "IMM5257_ZHANG_v11.pdf"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        for (const char *f : c.files) touch(dir.filePath(QString::fromUtf8(f)));
        EXPECT_EQ(nextOutputURL(dir.path(), "IMM5257_ZHANG"), dir.filePath(QString::fromUtf8(c.expected)))
            << c.expected;
    }
    // A folder that does not exist counts as holding no versions, so the first name is v1.
    EXPECT_TRUE(nextOutputURL(QStringLiteral("/nonexistent/member"), "IMM5257_X").endsWith("IMM5257_X_v1.pdf"));
}

// The base name is the form id joined with the family name, else the display name, else
// "applicant". Each step below sets the next field, so the earlier choice is overridden.
TEST(OutputBaseName, FamilyNameThenDisplayNameThenApplicant) {
    FormMapping form{"IMM5257", "t", "forms/imm5257e", {}};
    ClientProfile p;
    EXPECT_EQ(outputBaseName(form, p), "IMM5257_applicant");
    p.displayName = "张三";
    EXPECT_EQ(outputBaseName(form, p), "IMM5257_张三");
    p.name.family = "ZHANG";
    EXPECT_EQ(outputBaseName(form, p), "IMM5257_ZHANG");
    // A name can never lead the output out of the member folder.
    p.name.family = "../../etc/x\\y";
    // Both '/' and '\\' become '_', so the dots stay but no separator is left to climb out of the
    // folder.
    EXPECT_EQ(outputBaseName(form, p), "IMM5257_.._.._etc_x_y");
}

// Builds a dropdown row for the given path and (value, label) options; every other FillRow field
// keeps its default.
FillRow row(const std::string &path, std::vector<BWFieldOption> options) {
    FillRow v;
    v.path = path;
    v.type = "dropdown";
    v.options = std::move(options);
    return v;
}

// Traces: "Male" is the label of both "M" and "M2", and the first match, "M", is sent. The own
// value "One" becomes "1". "Male" is itself a value on a.Code, so it is kept rather than read as
// the label of "X". "a.Empty" has an empty value and is left out of the result.
TEST(EngineFillData, OptionLabelsBecomeValuesAndEmptyValuesGo) {
    const FormMapping form{"IMM5257", "t", "forms/imm5257e", {{"a.Sex", "sex"}, {"a.Country", "birth.country"}}};
    ClientProfile p;
    p.sex = "Male";
    p.birthCountry = "Atlantis";  // neither a value nor a label: sent as it is
    const std::vector<FillRow> rows = {
        row("a.Sex", {{"F", "Female"}, {"M", "Male"}, {"M2", "Male"}}),
        row("a.Country", {{"202", "China"}}),
        row("a.Own", {{"1", "One"}}),
        row("a.Code", {{"Male", "Other label"}, {"X", "Male"}}),
    };
    const std::map<std::string, std::string> local = {{"a.Own", "One"}, {"a.Code", "Male"}, {"a.Empty", ""}};
    // The arguments are the mapping, the profile, the application, the member's own values, the
    // screen rows and the work-location list (none here).
    const auto data = engineFillData(form, p, VisaApplication{}, local, rows, std::nullopt);
    const std::map<std::string, std::string> expected = {
        {"a.Sex", "M"}, {"a.Country", "Atlantis"}, {"a.Own", "1"}, {"a.Code", "Male"}};
    EXPECT_EQ(data, expected);
}

// A record text stands for the option it names, however its letters are cased or accented, and
// for a code-and-name label by its name; anything else is kept as typed.
TEST(OptionValueForText, LabelsAsPeopleWriteThem) {
    const std::vector<BWFieldOption> countries = {
        {"202", "CHN (China)"}, {"045", "Côte d'Ivoire"}, {"461", "United States of America"}, {"01", "English"}};
    struct Case {
        std::string text;
        std::optional<std::string> value;
    } cases[] = {
        {"202", "202"},
        {"China", "202"},
        {" china ", "202"},
        {"CHN (China)", "202"},
        {"cote d'ivoire", "045"},
        {"UNITED STATES OF AMERICA", "461"},
        {"Sichuan", std::nullopt},
        {"Chin", std::nullopt},
        {"", std::nullopt},
    };
    // Traces: " china " matches after trimming and case folding, and matches the name inside "CHN
    // (China)". "Chin" is only a prefix, and "Sichuan" names no option, so both give nothing.
    for (const auto &c : cases) EXPECT_EQ(optionValueForText(countries, c.text), c.value) << c.text;

    // A list row holding a text that is none of the choices carries a note for the fill screen.
    FillRow row;
    row.options = countries;
    // choiceNote is empty exactly when the text resolves to an option or is empty. "Sichuan" and
    // "Chin" get a note.
    for (const auto &c : cases) {
        row.value = c.text;
        EXPECT_EQ(choiceNote(row).empty(), c.value.has_value() || c.text.empty()) << c.text;
    }
}

// One letter, a single space and then an option's label sends that label. A longer word, a digit,
// two spaces, a missing label or a label that is not an option all leave the text as it was.
TEST(EngineFillData, ShortCodeBeforeALabelStandsForThatOption) {
    const FormMapping form{"IMM5257", "t", "forms/imm5257e", {{"a.Sex", "sex"}}};
    const std::vector<FillRow> rows = {row("a.Sex", {{"Female", "Female"}, {"Male", "Male"}})};
    struct Case {
        const char *sex;
        const char *sent;
    };
    const Case cases[] = {
        {"M Male", "Male"}, {"F Female", "Female"}, {"Male", "Male"},
        // Not a short code followed by a label: unchanged.
        {"Mister Male", "Mister Male"}, {"1 Male", "1 Male"}, {"M  Male", "M  Male"}, {"M ", "M "},
        {"X Another gender", "X Another gender"},
    };
    for (const Case &c : cases) {
        ClientProfile p;
        p.sex = c.sex;
        EXPECT_EQ(engineFillData(form, p, VisaApplication{}, {}, rows, std::nullopt).at("a.Sex"), c.sent) << c.sex;
    }
}

// The location list maps province "11" to its cities. The city label "Vancouver" in that province
// is sent as its code "8634".
TEST(EngineFillData, WorkLocationCityBecomesItsCode) {
    const std::string province = "form1.Page3.IntendedLocationInCanada.intendedLocation.ProvinceState.ProvinceState";
    const std::string city = "form1.Page3.IntendedLocationInCanada.intendedLocation.CityTown.CityTown";
    const FormMapping form{"IMM1295", "t", "forms/imm1295e", {{province, "app.workProvince"}, {city, "app.workCity"}}};
    BWWorkLocationLOV lov;
    lov.provinces = {{"11", "British Columbia"}};
    lov.cities["11"] = {{"8634", "Vancouver"}};
    VisaApplication a;
    a.kind = ApplicationKind::work;
    a.workProvince = "11";
    a.workCity = "Vancouver";
    EXPECT_EQ(engineFillData(form, {}, a, {}, {}, lov).at(city), "8634");
    // Without a location list the city label is sent as typed.
    EXPECT_EQ(engineFillData(form, {}, a, {}, {}, std::nullopt).at(city), "Vancouver");
    a.workCity.clear();
    // An empty city leaves its field out of the data entirely, rather than sending an empty value.
    EXPECT_FALSE(engineFillData(form, {}, a, {}, {}, lov).contains(city));
}

// The map is wrapped in a single "fields" object, and an empty map still gives an empty "fields"
// object. A value the JSON library cannot encode makes the whole result "{}".
TEST(FillDataJSON, OneFieldsObjectOrEmptyWhenNotEncodable) {
    EXPECT_EQ(fillDataJSON({{"a.b", "x"}}), R"({"fields":{"a.b":"x"}})");
    EXPECT_EQ(fillDataJSON({}), R"({"fields":{}})");
    EXPECT_EQ(fillDataJSON({{"a", std::string("\xff\xfe")}}), "{}");
}

// Kept: rows that are not readonly and have a non-empty value. "m" is dropped as readonly,
// "cleared" as empty, and "stray" because no row has that path.
TEST(OwnValuesToKeep, OnlyEditableRowsWithAValue) {
    FillRow mapped = row("m", {});
    mapped.readonly = true;
    const std::vector<FillRow> rows = {mapped, row("own", {}), row("cleared", {})};
    const auto kept = ownValuesToKeep(rows, {{"m", "x"}, {"own", "y"}, {"cleared", ""}, {"stray", "z"}});
    EXPECT_EQ(kept, (std::map<std::string, std::string>{{"own", "y"}}));
}

// The blank is looked up as the mapping's path with ".pdf" added. When it is missing, the outcome
// is empty and the member folder stays empty.
TEST(FillAndCheck, MissingBlankFormWritesNothing) {
    QTemporaryDir dir;
    const FormMapping form{"IMM5257", "t", "forms/no-such-form", {}};
    const FillResult result = fillAndCheck(form, demoProfile(), demoApplication(), dir.path(), {});
    EXPECT_FALSE(result.outcome);
    // The message says where the blank form is looked for.
    EXPECT_EQ(result.errorText, "找不到空白表 forms/no-such-form.pdf：请在应用的表单区从官网下载，或把它放进 " +
                                    userFormsFolder().toStdString());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The real forms, filled from the sample records and from empty records.
struct RealForm {
    // Names the catalog form and the sample application to fill it with.
    const char *id;
    VisaApplication (*application)();
};
// Lets gtest print a parameter by its form id.
void PrintTo(const RealForm &form, std::ostream *os) { *os << form.id; }

class RealFormFill : public ::testing::TestWithParam<RealForm> {};

// Filled from the samples, the output takes the family name ZHANG. Filled from empty records, in a
// separate folder, it falls back to "applicant". Both are therefore v1. The sample fill must
// report strictly fewer missing fields than the empty one.
TEST_P(RealFormFill, SampleRecordsLeaveFewerFieldsMissing) {
    const FormMapping *form = catalogForm(GetParam().id);
    ASSERT_TRUE(form) << "mapping resource of " << GetParam().id;
    QTemporaryDir sample, empty;
    const FillResult filled = fillAndCheck(*form, demoProfile(), GetParam().application(), sample.path(), {});
    ASSERT_TRUE(filled.outcome) << filled.errorText;
    EXPECT_EQ(QFileInfo(filled.outcome->output).fileName().toStdString(), std::string(form->id) + "_ZHANG_v1.pdf");
    EXPECT_TRUE(QFileInfo::exists(filled.outcome->output));

    VisaApplication blankApplication;
    // Only the kind is copied, so both fills take the same application branch of the form.
    blankApplication.kind = GetParam().application().kind;
    const FillResult bare = fillAndCheck(*form, ClientProfile{}, blankApplication, empty.path(), {});
    ASSERT_TRUE(bare.outcome) << bare.errorText;
    EXPECT_EQ(QFileInfo(bare.outcome->output).fileName().toStdString(), std::string(form->id) + "_applicant_v1.pdf");
    EXPECT_LT(filled.outcome->validation.missing.size(), bare.outcome->validation.missing.size());

    // A second fill never overwrites the first.
    const FillResult again = fillAndCheck(*form, demoProfile(), GetParam().application(), sample.path(), {});
    ASSERT_TRUE(again.outcome) << again.errorText;
    // The first fill's v1 is still in the folder, so this one becomes v2.
    EXPECT_TRUE(again.outcome->output.endsWith("_ZHANG_v2.pdf"));
}

// Nobody has answered a new member's declarations: the filled form holds no answer to any of them,
// and the form's own check asks each one.
TEST_P(RealFormFill, ANewMembersDeclarationsAreLeftForTheApplicant) {
    // Checks every mapped field whose concept key starts with "bg." and is not a Details text. Its
    // value read back from the output must be empty, and an absent path counts as empty.
    const FormMapping *form = catalogForm(GetParam().id);
    ASSERT_TRUE(form);
    VisaApplication application;
    application.kind = GetParam().application().kind;
    QTemporaryDir folder;
    const FillResult bare = fillAndCheck(*form, ClientProfile{}, application, folder.path(), {});
    ASSERT_TRUE(bare.outcome) << bare.errorText;
    std::map<std::string, std::string> filled;
    // Reads the written PDF's fields back through the engine, keyed by path.
    for (const BWField &f : Bramwick::dump(bare.outcome->output.toStdString())) filled[f.path] = f.value;
    std::set<std::string> asked;
    // These are the paths the form's own validation reports as missing.
    for (const BWIssue &issue : bare.outcome->validation.missing) asked.insert(issue.path);

    const std::set<std::string> declarations = {"bg.tuberculosisContact", "bg.medicalCondition", "bg.overstayed",
                                                "bg.refusedVisa",         "bg.previouslyApplied", "bg.criminal",
                                                "bg.military",            "bg.violentOrganisation", "bg.illTreatment"};
    int seen = 0;
    for (const auto &[path, key] : form->fields) {
        if (!key.starts_with("bg.") || key.ends_with("Details")) continue;
        EXPECT_EQ(filled.count(path) ? filled.at(path) : "", "") << path << " (" << key << ") was answered for the applicant";
        if (declarations.count(key)) {
            EXPECT_TRUE(asked.count(path)) << path << " (" << key << ") is not asked by the form's check";
            ++seen;
        }
    }
    // Counts each mapped path carrying one of the nine declaration keys; the total must come to
    // nine.
    EXPECT_EQ(seen, int(declarations.size()));
}

// IMM 1295's blank ships "0" in four "Other" text fields; the form's own checks take that for
// entered details and ask for the rows' status. Our fill writes them empty unless there is a value.
TEST(StrayBlankValues, TheBlankFormsZerosInTextFieldsAreClearedByTheFill) {
    const FormMapping *work = catalogForm("IMM1295"), *visit = catalogForm("IMM5257");
    ASSERT_TRUE(work && visit);
    // BW_FORMS_DIR is the folder holding the blank PDFs.
    const QString blank1295 = QString(BW_FORMS_DIR) + "/imm1295e.pdf", blank5257 = QString(BW_FORMS_DIR) + "/imm5257e.pdf";
    const std::string pd = "form1.Page1.PersonalDetails.";
    // The four "Other" text paths of IMM1295 are expected exactly, in this order.
    EXPECT_EQ(strayBlankValues(*work, blank1295, SchemaCache::lookup("IMM1295")),
              (std::vector<std::string>{pd + "CurrentCOR.Row2.Other", pd + "PreviousCOR.Row2.Other",
                                        pd + "PreviousCOR.Row3.Other", pd + "CountryWhereApplying.Row2.Other"}));
    EXPECT_TRUE(strayBlankValues(*visit, blank5257, SchemaCache::lookup("IMM5257")).empty());  // its "0"s are boxes

    QTemporaryDir folder;
    const FillResult filled = fillAndCheck(*work, demoProfile(), demoWorkApplication(), folder.path(), {});
    ASSERT_TRUE(filled.outcome) << filled.errorText;
    // After a fill from the sample work records, no missing issue lies under a COR row.
    for (const BWIssue &issue : filled.outcome->validation.missing)
        EXPECT_EQ(issue.path.find("COR.Row"), std::string::npos) << issue.path;
    // Every COR row "Other" field read back from the output is empty.
    for (const BWField &f : Bramwick::dump(filled.outcome->output.toStdString()))
        if (f.path.find("COR.Row") != std::string::npos && f.path.ends_with(".Other")) {
            EXPECT_EQ(f.value, "") << f.path;
        }
}

// Runs each RealFormFill test once per form. The generator names each instance by its form id,
// such as IMM1295.
INSTANTIATE_TEST_SUITE_P(Forms, RealFormFill,
                         ::testing::Values(RealForm{"IMM5257", demoApplication}, RealForm{"IMM1295", demoWorkApplication}),
                         [](const auto &param) { return std::string(param.param.id); });

}  // namespace
