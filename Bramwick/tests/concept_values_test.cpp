// The concept vocabulary, the rows of the fill screen, the fill data and the values files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <regex>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "Forms/ConceptValues.h"
#include "Forms/FillRow.h"
#include "Forms/FillData.h"
#include "Forms/FormValues.h"
#include "Model/ArchiveFileRead.h"
#include "Forms/FormCatalog.h"
#include "Forms/QuestionWords.h"
#include "Forms/SchemaCache.h"

namespace {

// Keys are distinct. An empty profile and application give exactly one value per key. Every key
// passes isConceptKey, while names outside the vocabulary do not, even a profile field path such
// as residential.poBox.
TEST(ConceptKeys, DistinctKeysAndEveryOneHasAValue) {
    const auto &keys = conceptKeys();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    const ConceptMap values = conceptValues(ClientProfile{}, VisaApplication{});
    EXPECT_EQ(values.size(), keys.size());
    for (const auto &k : keys) {
        EXPECT_TRUE(isConceptKey(k)) << k;
        EXPECT_TRUE(values.count(k)) << k;
    }
    EXPECT_FALSE(isConceptKey("name"));
    EXPECT_FALSE(isConceptKey("residential.poBox"));
}

// Worked cases: "1990-03-05" gives 1990, 3, 5 with leading zeros dropped. A missing day gives "".
// Empty pieces are skipped ("1990--07" gives 1990, 7). A piece that is not a number gives "0", and
// a string without dashes is one such piece ("1990/03/05"). Parts past the third are ignored.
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
    VisaApplication a;
    a.workCity = "8634";
    a.program = "C11";

    // The alias has only a given name and the first education row is empty, yet both questions
    // come out yes: one filled field or one filled row is enough.
    const ConceptMap v = conceptValues(p, a);
    EXPECT_EQ(v.at("dob.year"), "1990");
    EXPECT_EQ(v.at("dob.month"), "3");
    EXPECT_EQ(v.at("dob.day"), "5");
    EXPECT_EQ(v.at("bg.usedOtherName"), "Y");  // only the alias given name is filled
    EXPECT_EQ(v.at("bg.hasEducation"), "Y");   // the second row has a school
    EXPECT_EQ(v.at("bg.hasUSPRCard"), "Y");
    // Questions nobody answered stay empty, so the form asks them.
    for (const char *k : {"bg.hasNationalID", "bg.currentlyEmployed", "bg.criminal", "bg.tuberculosisContact",
                          "bg.livedOtherCountry", "bg.previouslyMarried", "bg.languageTestTaken"})
        EXPECT_EQ(v.at(k), "") << k;
    // With sameAsCOR left at its default the answer is "Y"; it turns to "N" once the flag is
    // cleared below.
    EXPECT_EQ(v.at("sameAsCOR"), "Y");
    EXPECT_EQ(v.at("residentialSameAsMailing"), "Y");
    EXPECT_EQ(v.at("const.yes"), "Y");
    EXPECT_EQ(v.at("mailing.city"), "Beijing");
    // An application value passes through unchanged as its code.
    EXPECT_EQ(v.at("app.workCity"), "8634");
    // The first education row is empty, so the edu keys are; no employment rows at all.
    for (const char *k : {"edu.school", "edu.from.year", "emp.occupation", "emp.employer", "emp.city",
                          "emp.country", "emp.from.year", "emp.from.month"})
        EXPECT_EQ(v.at(k), "") << k;

    // A year-only birth date leaves month and day empty. The first employment row supplies the emp
    // keys, and its "from" date is split as in dateParts.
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

    // Answers given are written as given; records that show the answer say yes.
    p.background.criminal = false;
    p.background.illTreatment = true;
    p.background.livedOtherCountry = false;
    p.previousResidences = {{"202", "03", "2019-01-01", "2019-02-01", ""}};
    p.previousMarriage.name.family = "WANG";
    const ConceptMap x = conceptValues(p, a);
    EXPECT_EQ(x.at("bg.criminal"), "N");
    EXPECT_EQ(x.at("bg.illTreatment"), "Y");
    EXPECT_EQ(x.at("bg.livedOtherCountry"), "Y");
    EXPECT_EQ(x.at("bg.previouslyMarried"), "Y");
    EXPECT_EQ(x.at("prevCOR1.country"), "202");
    EXPECT_EQ(x.at("prevCOR2.country"), "");
}

// Every spec made here is in group "G" and is of type text unless told otherwise.
BWFieldSpec spec(const std::string &path, const std::string &label, const std::string &type = "text") {
    BWFieldSpec s;
    s.path = path;
    s.label = label;
    s.type = type;
    s.group = "G";
    return s;
}

TEST(FillRows, MappedRowsAreReadOnlyAndOwnRowsEditable) {
    // f.Family maps to a profile key, f.Work to an application key, f.Yes to a constant, f.Odd to
    // an unknown application key and f.Odder to an unknown key of neither kind.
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
    VisaApplication a;
    a.workCity = "8634";

    // A stored value for a mapped path ("ignored" for f.Family) loses to the record. The unmapped
    // f.Own shows its stored value and can be edited.
    const auto rows = buildFillRows(m, specs, p, a, {{"f.Own", "typed"}, {"f.Family", "ignored"}});
    // Eight specs give seven rows, kept in spec order, because a repeated path keeps only its
    // first occurrence.
    ASSERT_EQ(rows.size(), 7u);  // the second f.Family is skipped
    EXPECT_EQ(rows[0].path, "f.Family");
    EXPECT_EQ(rows[0].label, "Sex");  // a question the words table does not know: the form's caption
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
    // An unknown key without the application prefix counts as profile.
    EXPECT_EQ(rows[5].source, "profile");
    // f.Empty is unmapped and has no stored value, so it is editable and empty.
    EXPECT_EQ(rows[6].value, "");
    EXPECT_FALSE(rows[6].readonly);
}

// The concept key is written under "concept"; unset optionals are omitted rather than written as
// null, and decoding gives back an equal row.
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
    // Only mapped, non-empty record values are kept: f.Given is empty in the profile and f.X's key
    // is unknown.
    const auto mapped = profileFillData(m, p, VisaApplication{});
    EXPECT_EQ(mapped, (std::map<std::string, std::string>{{"f.Family", "ZHANG"}}));
    // Stored values fill in below the records: f.Family stays ZHANG over OLD, f.Given takes SAN
    // because the profile has none, f.Own is kept, and the empty f.Blank is dropped.
    const auto all = fillData(m, p, VisaApplication{},
                              {{"f.Family", "OLD"}, {"f.Given", "SAN"}, {"f.Own", "v"}, {"f.Blank", ""}});
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"f.Family", "ZHANG"}, {"f.Given", "SAN"}, {"f.Own", "v"}}));
}

TEST(FormValuesFile, MergeTakesNonEmptyValuesAndBadFilesAreKept) {
    QTemporaryDir dir;
    // A form with no values file reads as empty, with no problem reported.
    EXPECT_TRUE(loadFormValues(dir.path(), "IMM1295").empty());
    EXPECT_TRUE(readFormValues(dir.path(), "IMM1295").problem.empty());  // absent: nothing to keep
    saveFormValues(dir.path(), "IMM1295", {{"a", "old"}});
    EXPECT_TRUE(QFile::exists(dir.filePath("IMM1295.values.json")));
    // Only non-empty values count: {"a":"", "b":"x"} takes 1 value, and "a" keeps "old".
    EXPECT_EQ(mergeFormValues("IMM1295", dir.path(), {{"a", ""}, {"b", "x"}}).taken, 1);
    EXPECT_EQ(loadFormValues(dir.path(), "IMM1295"), (FormValues{{"a", "old"}, {"b", "x"}}));
    EXPECT_EQ(mergeFormValues("IMM1295", dir.path(), {{"a", "new"}}).taken, 1);
    EXPECT_EQ(loadFormValues(dir.path(), "IMM1295").at("a"), "new");

    // A file that is there but does not decode holds the consultant's answers: it is refused,
    // never read as empty and written over.
    const QString path = dir.filePath("IMM5257.values.json");
    // Bad content: not JSON, an array, a non-string value, an empty file, a cut-off string. Each
    // must be reported, and the merge must leave the bytes untouched.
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
        // One byte over kValuesFileLimit; the problem text names the 4 MB limit.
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
    // "Consent1" and "Fragment1" drop out of their paths. The ambiguous BackgroundInfo Choice, the
    // path matching no question and the path that is already current all stay as stored.
    EXPECT_EQ(loadFormValues(dir.path(), "IMM5257"),
              (FormValues{{"form1.Page3.Signature.Consent0.Choice", "Y"},
                          {"form1.Page1.PersonalDetails.PreviousCOR.Row2.Country", "202"},
                          {bg + "Choice", "N"},
                          {"form1.Page9.Nothing", "x"},
                          {"form1.Page1.PersonalDetails.UCIClientID", "1234"}}));
    // A value already stored at the new path wins; the old one stays where it was.
    const FormValues both = {{"form1.Page3.Consent1.Signature.Consent0.Choice", "N"},
                             {"form1.Page3.Signature.Consent0.Choice", "Y"}};
    // migrateFormValues takes the schema from SchemaCache. When the old and new paths are both
    // present, the result equals the input.
    EXPECT_EQ(migrateFormValues(both, SchemaCache::lookup("IMM5257")), both);
}

// A leading section or question number, lettered subparts ("1d.", "11 d)"), "Row n" and a numbered
// record heading are dropped. Text that does not fit such a prefix, like the US PR Card question
// or an empty string, is returned unchanged.
TEST(QuestionWords, TheNumberAndRowAreNotPartOfTheWords) {
    struct Case {
        const char *asked, *words;
    };
    const Case cases[] = {
        {"Question 8 B Row 1 Country. If you replied Yes to question 8 A, please give your previous country of residence.",
         "Country. If you replied Yes to question 8 A, please give your previous country of residence."},
        {"Personal Details Section Question 1 Family name as shown on your passport or travel document",
         "Family name as shown on your passport or travel document"},
        {"1d. Have you taken a test form a designated testing agency", "Have you taken a test form a designated testing agency"},
        {"Employment Record 2 City/Town", "City/Town"},
        {"Question 11 d) From Date. The start date", "From Date. The start date"},
        {"Question 2 I want service in [language]", "I want service in [language]"},
        {"Question 4 Row 2 Name. The name of the second person", "Name. The name of the second person"},
        // Not a number: kept as it is.
        {"US PR Card Question 1. Are you a lawful permanent resident of the United States?",
         "US PR Card Question 1. Are you a lawful permanent resident of the United States?"},
        {"Signature date", "Signature date"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(questionWords(c.asked), c.words) << c.asked;
}

// Every question of both real forms is shown in the form's own terms: its number, a Chinese and an
// English label from the table, its part of the form by the form's heading, the whole question as
// a tool tip; never a name of the form's inner structure ("PCR Indicator", "Contacts_Row2").
TEST(QuestionWords, EveryQuestionOfTheRealFormsIsShownInTheFormsOwnTerms) {
    // Inserts a space before a capital that follows a lower-case letter or a digit, e.g.
    // "PrevSpouseDOB" becomes "Prev Spouse DOB", so spaced-out versions of inner names are caught
    // too.
    auto humanized = [](const std::string &piece) {
        std::string out;
        for (size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
                (std::islower(static_cast<unsigned char>(piece[i - 1])) || std::isdigit(static_cast<unsigned char>(piece[i - 1]))))
                out += ' ';
            out += c;
        }
        return out;
    };
    for (const char *formId : {"IMM5257", "IMM1295"}) {
        const FormMapping *form = catalogForm(formId);
        ASSERT_NE(form, nullptr);
        const auto specs = SchemaCache::lookup(formId);
        // Over 150 questions shows that the form's schema really loaded.
        ASSERT_GT(specs.size(), 150u) << formId;
        // Each path is split at '.', with any "[...]" index cut. A piece of four or more
        // characters counts as an inner name if it mixes a later capital with lower case or holds
        // a digit or '_', except "form1". Both its raw and spaced forms are collected.
        std::set<std::string> inner;  // the form's own names for its parts: CamelCase, digits, "_"
        for (const BWFieldSpec &s : specs) {
            std::string piece;
            std::stringstream pieces(s.path);
            while (std::getline(pieces, piece, '.')) {
                piece = piece.substr(0, piece.find('['));
                const bool camel = std::any_of(piece.begin() + 1, piece.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }) &&
                                   std::any_of(piece.begin(), piece.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
                const bool odd = piece.find_first_of("0123456789_") != std::string::npos;
                if (piece.size() >= 4 && (camel || odd) && piece != "form1") {
                    inner.insert(piece);
                    inner.insert(humanized(piece));
                }
            }
        }
        const auto rows = buildFillRows(*form, specs, ClientProfile{}, VisaApplication{}, {});
        for (size_t i = 0; i < rows.size(); ++i) {
            const FillRow &row = rows[i];
            const BWFieldSpec *spec = nullptr;
            // Finds the row's question by path; if several share the path, the last one is used.
            for (const BWFieldSpec &s : specs)
                if (s.path == row.path) spec = &s;
            ASSERT_TRUE(spec);
            // Each question must be known to the words table, have an English label and a heading
            // group, and its section must have a Chinese title distinct from the section's raw
            // name.
            EXPECT_TRUE(questionText(*spec).known()) << formId << " " << row.path << " asks: " << spec->asked;
            EXPECT_FALSE(row.english.empty()) << row.path;
            EXPECT_FALSE(row.asked.empty() && questionText(*spec).number.empty() && !questionText(*spec).known())
                << row.path;
            EXPECT_FALSE(row.group.empty()) << row.path << ": no heading of the form covers it";
            EXPECT_NE(sectionTitle(spec->section).zh, spec->section) << "no Chinese title for " << spec->section;
            for (const std::string &name : inner)
                for (const std::string *shown : {&row.label, &row.group})
                    EXPECT_EQ(shown->find(name), std::string::npos) << formId << " " << row.path << " shows " << name << ": " << *shown;
            // The headline is in Chinese.
            EXPECT_TRUE(std::any_of(row.headline.begin(), row.headline.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                << row.headline;
        }
    }
}

TEST(QuestionWords, RowsAndRepeatedBlocksAreToldApart) {
    const auto specs = SchemaCache::lookup("IMM5257");
    const auto rows = buildFillRows(*catalogForm("IMM5257"), specs, ClientProfile{}, VisaApplication{}, {});
    std::map<std::string, std::string> headline;
    for (const FillRow &row : rows) headline[row.path] = row.headline;
    // Path Row3 is shown as row 2, so the row in a headline is not the raw index taken from the
    // path.
    EXPECT_EQ(headline["form1.Page1.PersonalDetails.PreviousCOR.Row3.Country"], "8B 曾居住国家 第2行");
    EXPECT_EQ(headline["form1.Page2.ContactInformation.contact.PhoneNumbers.AltPhone.NANumber.AreaCode"], "4 备用电话 区号");
    EXPECT_EQ(headline["form1.Page2.ContactInformation.contact.FaxEmail.Phone.NANumber.AreaCode"], "5 传真 区号");
    EXPECT_EQ(headline["form1.Page2.MaritalStatus.SectionA.PrevSpouseDOB.DOBYear"], "11C 前配偶出生日期 年");
    // Each headline names one question of the form.
    std::map<std::string, std::string> seen;
    // emplace fails on a repeated headline, and the message then names both paths that share it.
    for (const FillRow &row : rows) {
        auto [it, fresh] = seen.emplace(row.headline, row.path);
        EXPECT_TRUE(fresh) << row.headline << " for both " << it->second << " and " << row.path;
    }
}

TEST(ShownValue, LockedRowsShowTheFormsWordsNotCodes) {
    FillRow yesno;
    yesno.type = "yesno";
    FillRow list;
    list.type = "dropdown";
    list.options = std::vector<BWFieldOption>{{"202", "China"}, {"M", "Male"}};
    struct Case {
        const FillRow *row;
        const char *value, *shown;
    };
    // Yes/no codes show bilingual words, and empty stays empty. A list code shows its option's
    // label, a value matching a label in other letter case shows that label, and an unknown value
    // is shown as it is.
    const Case cases[] = {{&yesno, "N", "否 No"}, {&yesno, "Y", "是 Yes"}, {&yesno, "", ""},
                          {&list, "202", "China"}, {&list, "china", "China"}, {&list, "Mars", "Mars"}};
    for (const Case &c : cases) {
        // A copy, so each case sets its own value without changing the shared rows.
        FillRow row = *c.row;
        row.value = c.value;
        EXPECT_EQ(shownValue(row), c.shown) << c.value;
    }
}

}  // namespace
