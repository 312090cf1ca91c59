// The concept vocabulary, the rows of the fill screen, the fill data and the values files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "Forms/ConceptValues.h"
#include "Forms/FillRow.h"
#include "Forms/FillData.h"
#include "Forms/FormValues.h"
#include "Model/ArchiveFileRead.h"
#include "Forms/LabelTranslations.h"
#include "Forms/SchemaCache.h"

namespace {

TEST(ConceptKeys, NinetyEightDistinctKeysAndEveryOneHasAValue) {
    const auto &keys = conceptKeys();
    EXPECT_EQ(keys.size(), 98u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    const ConceptMap values = conceptValues(ClientProfile{}, Application{});
    EXPECT_EQ(values.size(), keys.size());
    for (const auto &k : keys) {
        EXPECT_TRUE(isConceptKey(k)) << k;
        EXPECT_TRUE(values.count(k)) << k;
    }
    EXPECT_FALSE(isConceptKey("name"));
    EXPECT_FALSE(isConceptKey("residential.poBox"));
}

TEST(DateParts, SplitsAtDashesAndDropsLeadingZeros) {
    struct Case {
        const char *date;
        DateParts parts;
    };
    const Case cases[] = {
        {"1990-03-05", {"1990", "3", "5"}}, {"2015-01", {"2015", "1", ""}},  {"", {"", "", ""}},
        {"1990/03/05", {"0", "", ""}},      {"1990", {"1990", "", ""}},      {"1990--07", {"1990", "7", ""}},
        {"x-05-y", {"0", "5", "0"}},        {"1990-3-5-9", {"1990", "3", "5"}},
    };
    for (const Case &c : cases) EXPECT_EQ(dateParts(c.date), c.parts) << c.date;
}

TEST(ConceptValuesRules, DerivedAnswersHistoryAndConstants) {
    ClientProfile p;
    p.dob = "1990-03-05";
    p.aliasName.given = "Lily";
    EducationEntry first, second;
    second.school = "Night School";
    p.education = {first, second};
    p.usCard.number = "A123";
    p.mailing.city = "Beijing";
    p.residential.poBox = "PO 9";
    Application a;
    a.workCity = "8634";
    a.program = "C11";

    const ConceptMap v = conceptValues(p, a);
    EXPECT_EQ(v.at("dob.year"), "1990");
    EXPECT_EQ(v.at("dob.month"), "3");
    EXPECT_EQ(v.at("dob.day"), "5");
    EXPECT_EQ(v.at("bg.usedOtherName"), "Y");  // only the alias given name is filled
    EXPECT_EQ(v.at("bg.hasEducation"), "Y");   // the second row has a school
    EXPECT_EQ(v.at("bg.hasUSPRCard"), "Y");
    EXPECT_EQ(v.at("bg.hasNationalID"), "N");
    EXPECT_EQ(v.at("bg.currentlyEmployed"), "Y");
    EXPECT_EQ(v.at("bg.criminal"), "N");
    EXPECT_EQ(v.at("sameAsCOR"), "Y");
    EXPECT_EQ(v.at("residentialSameAsMailing"), "Y");
    EXPECT_EQ(v.at("const.yes"), "Y");
    EXPECT_EQ(v.at("mailing.city"), "Beijing");
    EXPECT_EQ(v.at("app.workCity"), "8634");
    // The first education row is empty, so the edu keys are; no employment rows at all.
    for (const char *k : {"edu.school", "edu.from.year", "emp.occupation", "emp.employer", "emp.city",
                          "emp.country", "emp.from.year", "emp.from.month"})
        EXPECT_EQ(v.at(k), "") << k;

    p.dob = "1990";
    p.employment.push_back({});
    p.employment[0].from = "2010-07";
    p.employment[0].occupation = "Engineer";
    p.sameAsCOR = false;
    const ConceptMap w = conceptValues(p, a);
    EXPECT_EQ(w.at("dob.year"), "1990");
    EXPECT_EQ(w.at("dob.month"), "");
    EXPECT_EQ(w.at("dob.day"), "");
    EXPECT_EQ(w.at("emp.from.year"), "2010");
    EXPECT_EQ(w.at("emp.from.month"), "7");
    EXPECT_EQ(w.at("emp.occupation"), "Engineer");
    EXPECT_EQ(w.at("sameAsCOR"), "N");
    EXPECT_EQ(w.at("const.yes"), "Y");
}

BWFieldSpec spec(const std::string &path, const std::string &label, const std::string &type = "text") {
    BWFieldSpec s;
    s.path = path;
    s.label = label;
    s.type = type;
    s.group = "G";
    return s;
}

TEST(FillRows, MappedRowsAreReadOnlyAndOwnRowsEditable) {
    FormMapping m{"IMM5257", "t", "b",
                  {{"f.Family", "name.family"}, {"f.Work", "app.workCity"}, {"f.Yes", "const.yes"},
                   {"f.Odd", "app.noSuchKey"}, {"f.Odder", "no.such"}}};
    std::vector<BWFieldSpec> specs = {spec("f.Family", "Sex"), spec("f.Own", "Other"),
                                      spec("f.Family", "second occurrence"), spec("f.Work", "w"),
                                      spec("f.Yes", "y"), spec("f.Odd", "o"),
                                      spec("f.Odder", "o2"), spec("f.Empty", "e")};
    specs[0].required = true;
    specs[1].options = std::vector<BWFieldOption>{{"V", "Label"}};
    ClientProfile p;
    p.name.family = "ZHANG";
    Application a;
    a.workCity = "8634";

    const auto rows = buildFillRows(m, specs, p, a, {{"f.Own", "typed"}, {"f.Family", "ignored"}});
    ASSERT_EQ(rows.size(), 7u);  // the second f.Family is skipped
    EXPECT_EQ(rows[0].path, "f.Family");
    EXPECT_EQ(rows[0].label, "性别 Sex");
    EXPECT_EQ(rows[0].value, "ZHANG");
    EXPECT_TRUE(rows[0].readonly);
    EXPECT_TRUE(rows[0].required);
    EXPECT_EQ(rows[0].source, "profile");
    EXPECT_EQ(rows[0].conceptKey, "name.family");

    EXPECT_EQ(rows[1].path, "f.Own");
    EXPECT_EQ(rows[1].value, "typed");
    EXPECT_FALSE(rows[1].readonly);
    EXPECT_EQ(rows[1].source, "form");
    EXPECT_FALSE(rows[1].conceptKey.has_value());
    ASSERT_TRUE(rows[1].options.has_value());
    EXPECT_EQ((*rows[1].options)[0].value, "V");

    EXPECT_EQ(rows[2].source, "application");
    EXPECT_EQ(rows[2].value, "8634");
    EXPECT_EQ(rows[3].source, "const");
    EXPECT_EQ(rows[3].value, "Y");
    // Keys outside the vocabulary: read-only and empty, source by prefix.
    EXPECT_EQ(rows[4].source, "application");
    EXPECT_EQ(rows[4].value, "");
    EXPECT_TRUE(rows[4].readonly);
    EXPECT_EQ(rows[5].source, "profile");
    EXPECT_EQ(rows[6].value, "");
    EXPECT_FALSE(rows[6].readonly);
}

TEST(FillRows, JSONUsesTheFieldNamesAndOmitsAbsentMembers) {
    FillRow v;
    v.path = "a.b";
    v.source = "form";
    nlohmann::json j = v;
    EXPECT_FALSE(j.contains("concept"));
    EXPECT_FALSE(j.contains("options"));
    v.conceptKey = "uci";
    v.options = std::vector<BWFieldOption>{{"L", "V"}};
    j = v;
    EXPECT_EQ(j.at("concept"), "uci");
    EXPECT_EQ(j.at("options").size(), 1u);
    EXPECT_EQ(j.get<FillRow>(), v);
}

TEST(FillDataRules, RecordsWinAndEmptyValuesAreLeftOut) {
    FormMapping m{"IMM5257", "t", "b", {{"f.Family", "name.family"}, {"f.Given", "name.given"}, {"f.X", "no.key"}}};
    ClientProfile p;
    p.name.family = "ZHANG";
    const auto mapped = profileFillData(m, p, Application{});
    EXPECT_EQ(mapped, (std::map<std::string, std::string>{{"f.Family", "ZHANG"}}));
    const auto all = fillData(m, p, Application{},
                              {{"f.Family", "OLD"}, {"f.Given", "SAN"}, {"f.Own", "v"}, {"f.Blank", ""}});
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"f.Family", "ZHANG"}, {"f.Given", "SAN"}, {"f.Own", "v"}}));
}

TEST(FormValuesFile, MergeTakesNonEmptyValuesAndBadFilesAreKept) {
    QTemporaryDir dir;
    EXPECT_TRUE(loadFormValues(dir.path(), "IMM1295").empty());
    EXPECT_TRUE(readFormValues(dir.path(), "IMM1295").problem.empty());  // absent: nothing to keep
    saveFormValues(dir.path(), "IMM1295", {{"a", "old"}});
    EXPECT_TRUE(QFile::exists(dir.filePath("IMM1295.values.json")));
    EXPECT_EQ(mergeFormValues("IMM1295", dir.path(), {{"a", ""}, {"b", "x"}}).taken, 1);
    EXPECT_EQ(loadFormValues(dir.path(), "IMM1295"), (FormValues{{"a", "old"}, {"b", "x"}}));
    EXPECT_EQ(mergeFormValues("IMM1295", dir.path(), {{"a", "new"}}).taken, 1);
    EXPECT_EQ(loadFormValues(dir.path(), "IMM1295").at("a"), "new");

    // A file that is there but does not decode holds the consultant's answers: it is refused,
    // never read as empty and written over.
    const QString path = dir.filePath("IMM5257.values.json");
    for (const char *bad : {"not json", "[1,2]", "{\"a\": 5}", "", "{\"a\": \"cut"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_FALSE(readFormValues(dir.path(), "IMM5257").problem.empty()) << bad;
        const FormValuesMerge merged = mergeFormValues("IMM5257", dir.path(), {{"b", "x"}});
        EXPECT_FALSE(merged.problem.empty()) << bad;
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), QByteArray(bad)) << "written over: " << bad;
    }
    // Larger than any values file the application writes: refused unread.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(int(kValuesFileLimit) + 1, ' '));
    }
    EXPECT_NE(readFormValues(dir.path(), "IMM5257").problem.find("超过 4 MB"), std::string::npos);
    // A folder that cannot be written: the merge says why.
    EXPECT_FALSE(saveFormValues(QStringLiteral("/nonexistent/member"), "IMM5257", {{"a", "b"}}));
    EXPECT_FALSE(mergeFormValues("IMM5257", QStringLiteral("/nonexistent/member"), {{"a", "b"}}).problem.empty());
}

// Values files of earlier versions named questions by their form object path; a load carries each
// value to the question's data path when exactly one question had that name.
TEST(FormValuesFile, EarlierPathsMoveToTheirQuestionWhenUnambiguous) {
    QTemporaryDir dir;
    const std::string bg = "form1.Page3.BackgroundInfo.";
    saveFormValues(dir.path(), "IMM5257",
                   {{"form1.Page3.Consent1.Signature.Consent0.Choice", "Y"},
                    {"form1.Page1.PersonalDetails.Fragment1.PreviousCOR.Row2.Country", "202"},
                    {bg + "Choice", "N"},  // two questions had this name: kept as it is
                    {"form1.Page9.Nothing", "x"},
                    {"form1.Page1.PersonalDetails.UCIClientID", "1234"}});
    EXPECT_EQ(loadFormValues(dir.path(), "IMM5257"),
              (FormValues{{"form1.Page3.Signature.Consent0.Choice", "Y"},
                          {"form1.Page1.PersonalDetails.PreviousCOR.Row2.Country", "202"},
                          {bg + "Choice", "N"},
                          {"form1.Page9.Nothing", "x"},
                          {"form1.Page1.PersonalDetails.UCIClientID", "1234"}}));
    // A value already stored at the new path wins; the old one stays where it was.
    const FormValues both = {{"form1.Page3.Consent1.Signature.Consent0.Choice", "N"},
                             {"form1.Page3.Signature.Consent0.Choice", "Y"}};
    EXPECT_EQ(migrateFormValues(both, SchemaCache::lookup("IMM5257")), both);
}

TEST(LabelTranslationTable, EveryEntryCoveringEveryLabelOfTheTable) {
    EXPECT_EQ(labelTranslationCount(), 105);
    struct Case {
        const char *label;
        const char *shown;
    };
    const Case cases[] = {
        {"Address", "地址 Address"},
        {"DOB Year", "出生年 Year of Birth"},
        {"UCI Client ID", "客户唯一标识(UCI) UCI"},
        {"b) Other", "b) 其他 Other"},
        {"Same As Mailing Indicator", "与邮寄地址相同 Same as Mailing Address"},
        {"What type of work permit are you applying for?", "申请的工作许可类型 Type of work permit"},
        {"d) If you answered “yes” to question 2a), 2b), or 2C please provide details.",
         "d) 若2a)、2b)或2c)答“是”，请提供详情 Details for 2a)/2b)/2c)"},
        {"d) If you answered “yes” to question 2a), 2b), or 2c) please provide details.",
         "d) 若2a)、2b)或2c)答“是”，请提供详情 Details for 2a)/2b)/2c)"},
        // Not in the table, or not the same case: unchanged.
        {"address", "address"},
        {"Visa Choice1", "Visa Choice1"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(translatedLabel(c.label), c.shown) << c.label;
}

// The real forms' labels: every label of both schemas that a consultant reads on the fill screen
// is shown in Chinese and English. The barcode captions stay as they are, and so do the few
// captions the table does not hold (IMM 5257's own wording of the military-service details).
TEST(LabelTranslationTable, TranslatesTheLabelsOfTheRealForms) {
    const std::set<std::string> untranslated = {
        "Visa Choice1", "Visa Choice2", "Visa Choice3", "C1 Certificate Issue Date", "Country of issue",
        "Barcode 1", "Barcode 2", "Barcode 3", "Barcode 4", "Barcode 5",
        "IMM5257_02-2018_1", "IMM5257_02-2018_2", "IMM5257_02-2018_3", "IMM5257_02-2018_4",
        "IMM5257_02-2018_5", "IMM1295_06-2018_1", "IMM1295_06-2018_2", "IMM1295_06-2018_3",
        "IMM1295_06-2018_4", "IMM1295_06-2018_5",
        "b) If you answered yes to question 4a), please provide dates of service and countries where you served."};
    std::set<std::string> seen;
    for (const char *form : {"IMM5257", "IMM1295"}) {
        const auto specs = SchemaCache::lookup(form);
        ASSERT_GT(specs.size(), 150u) << form;
        for (const auto &s : specs) {
            if (s.label.empty() || untranslated.count(s.label)) continue;
            seen.insert(s.label);
            const std::string shown = translatedLabel(s.label);
            EXPECT_NE(shown, s.label) << form << " " << s.path;
            // A Chinese rendering first: the text begins with a non-ASCII character, or with the
            // item number of a numbered question ("a) ...", "4a) ...") and then one.
            static const std::regex item("^[0-9]?[a-z]?\\) ");
            std::smatch m;
            const std::string afterItem = std::regex_search(shown, m, item) ? m.suffix().str() : shown;
            EXPECT_TRUE(!afterItem.empty() && static_cast<unsigned char>(afterItem[0]) >= 0x80) << shown;
        }
    }
    EXPECT_GT(seen.size(), 80u);
}

}  // namespace
