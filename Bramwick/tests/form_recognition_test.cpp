// From dumped form values back to applicant data: which form, which values feed which concept,
// and the records the concepts stand for.
#include <gtest/gtest.h>

#include "Forms/FormRecognition.h"

namespace {

// Returns count specs with paths prefix0 to prefix(count-1); all other spec fields keep their
// defaults.
std::vector<BWFieldSpec> specsOf(const std::string &prefix, int count) {
    std::vector<BWFieldSpec> specs;
    for (int i = 0; i < count; ++i) {
        BWFieldSpec s;
        s.path = prefix + std::to_string(i);
        specs.push_back(s);
    }
    return specs;
}

// Sets "v" under prefix+from up to prefix+(from+count-1). For example, dumpOf("b", 7) fills b0 to
// b6.
DumpedValues dumpOf(const std::string &prefix, int count, int from = 0) {
    DumpedValues d;
    for (int i = from; i < from + count; ++i) d[prefix + std::to_string(i)] = "v";
    return d;
}

// Two mappings with no fields. Their order decides ties in recognition.
const std::vector<FormMapping> kCatalog = {{"IMM5257", "visit", "b1", {}}, {"IMM1295", "work", "b2", {}}};

// A form needs at least five shared paths: four a-paths give no form, five give IMM5257. Paths in
// no schema count for nothing.
TEST(RecognizeForm, TheFormSharingMostPathsFromFiveOnEarlierOnATie) {
    // IMM5257's schema holds a0..a49 and s0..s39; IMM1295's b0..b49 and s0..s39.
    const SchemaSource schemas = [](const std::string &id) {
        auto specs = specsOf(id == "IMM5257" ? "a" : "b", 50);
        auto shared = specsOf("s", 40);
        specs.insert(specs.end(), shared.begin(), shared.end());
        return specs;
    };
    struct Case {
        DumpedValues dump;
        const char *expected;  // nullptr: no form
    };
    // Six a-paths and seven b-paths: IMM1295 shares seven against six and wins.
    DumpedValues mixed = dumpOf("a", 6);
    mixed.merge(dumpOf("b", 7));
    const Case cases[] = {
        {dumpOf("a", 4), nullptr},
        {dumpOf("a", 5), "IMM5257"},
        {dumpOf("b", 5), "IMM1295"},
        {dumpOf("s", 40), "IMM5257"},  // 40 shared with each: the earlier form
        {mixed, "IMM1295"},
        {dumpOf("zz", 100), nullptr},
        {{}, nullptr},
    };
    for (const Case &c : cases) {
        const auto form = recognizeForm(c.dump, kCatalog, schemas);
        if (!c.expected) {
            EXPECT_FALSE(form) << form->id;
        } else {
            ASSERT_TRUE(form) << c.expected;
            EXPECT_EQ(form->id, c.expected);
        }
    }
    // An empty catalog recognises nothing.
    EXPECT_FALSE(recognizeForm(dumpOf("a", 50), {}, schemas));
    // A form whose schema is missing shares nothing.
    EXPECT_FALSE(recognizeForm(dumpOf("a", 50), kCatalog, [](const std::string &) {
        return std::vector<BWFieldSpec>{};
    }));
}

// Only mapped paths with a non-empty value become concepts, so "f.Empty" is dropped.
TEST(SplitDumpedValues, MappedToConceptsSchemaPathsToFormValuesRestDropped) {
    const FormMapping form{"IMM5257", "t", "b",
                           {{"f.Family", "name.family"}, {"f.Choice[1]", "bg.medicalCondition"},
                            {"f.Empty", "name.given"}}};
    auto schema = specsOf("own", 3);
    const DumpedValues dumped = {{"f.Family", "ZHANG"}, {"f.Choice[1]", "Y"}, {"f.Empty", ""},
                                 {"own0", "typed"},     {"own1", ""},         {"stray", "dropped"}};
    // Own values are schema paths with a non-empty value, so "own1" is dropped. "stray" is neither
    // mapped nor in the schema and appears in neither result.
    const auto [concepts, own] = splitDumpedValues(form, dumped, schema);
    EXPECT_EQ(concepts, (ConceptMap{{"name.family", "ZHANG"}, {"bg.medicalCondition", "Y"}}));
    EXPECT_EQ(own, (FormValues{{"own0", "typed"}}));
}

// An absent or empty key gives the fallback. Otherwise the result is true only for "Y", "1",
// "yes", "YES" and "True". Lower-case "y", "N", "no" and "2" give false even with a true fallback.
TEST(YesNoValue, DefaultWhenAbsentOrEmptyElseOnlyYesWords) {
    const ConceptMap c = {{"Y", "Y"}, {"one", "1"}, {"yes", "yes"}, {"YES", "YES"}, {"True", "True"},
                          {"y", "y"}, {"N", "N"},   {"no", "no"},   {"empty", ""},  {"two", "2"}};
    struct Case {
        const char *key;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {{"Y", false, true},     {"one", false, true},   {"yes", false, true},
                          {"YES", false, true},   {"True", false, true},  {"y", true, false},
                          {"N", true, false},     {"no", true, false},    {"two", true, false},
                          {"empty", true, true},  {"empty", false, false}, {"absent", true, true},
                          {"absent", false, false}};
    for (const Case &k : cases) EXPECT_EQ(yesNoValue(c, k.key, k.fallback), k.expected) << k.key;
}

// Month and day are padded to two digits, and "x" becomes "00". An empty year, month or day gives
// an empty result.
TEST(JoinDates, TwoDigitMonthAndDayOnlyWhenComplete) {
    EXPECT_EQ(joinDate("1990", "3", "5"), "1990-03-05");
    EXPECT_EQ(joinDate("1990", "12", "31"), "1990-12-31");
    EXPECT_EQ(joinDate("1990", "x", "5"), "1990-00-05");
    EXPECT_EQ(joinDate("1990", "3", ""), "");
    EXPECT_EQ(joinDate("", "3", "5"), "");
    EXPECT_EQ(joinMonth("2010", "7"), "2010-07");
    EXPECT_EQ(joinMonth("2010", ""), "");
    EXPECT_EQ(joinMonth("", "7"), "");
}

// Traces: dob.year, dob.month and dob.day "1985", "6", "15" join to "1985-06-15". Here "y" sets
// military to true. "sameAsCOR" "N" gives false, and residentialSameAsMailing stays true although
// a residential street is set. A work city does not change the kind from visit.
TEST(RecordsFromConcepts, EveryFieldFromItsKeyWithTheDefaultsOfAbsentKeys) {
    ConceptMap c = {{"uci", "1234567890"},     {"name.family", "ZHANG"},   {"name.given", "SAN"},
                    {"sex", "M Male"},         {"dob.year", "1985"},       {"dob.month", "6"},
                    {"dob.day", "15"},         {"mailing.city", "Beijing"}, {"residential.street", "Main"},
                    {"emp.from.year", "2010"}, {"emp.from.month", "7"},     {"bg.criminal", "yes"},
                    {"bg.military", "y"},      {"sameAsCOR", "N"},          {"app.workCity", "8634"},
                    {"app.visaType", "VisitorVisa"}, {"const.yes", "Y"},    {"passport.expires", "2030-01-02"}};
    const auto [p, a] = recordsFromConcepts(c);
    EXPECT_EQ(p.uci, "1234567890");
    EXPECT_EQ(p.name.family, "ZHANG");
    EXPECT_EQ(p.name.given, "SAN");
    EXPECT_EQ(p.sex, "M Male");
    EXPECT_EQ(p.dob, "1985-06-15");
    EXPECT_EQ(p.mailing.city, "Beijing");
    EXPECT_EQ(p.residential.street, "Main");
    EXPECT_EQ(p.passport.expires, "2030-01-02");
    EXPECT_EQ(p.displayName, "");
    ASSERT_EQ(p.employment.size(), 1u);  // only the start month is known, and that is enough
    EXPECT_EQ(p.employment[0].from, "2010-07");
    EXPECT_FALSE(p.employment[0].id.empty());
    EXPECT_TRUE(p.education.empty());
    EXPECT_EQ(p.background.criminal, true);
    EXPECT_EQ(p.background.military, true);
    EXPECT_EQ(p.background.currentlyEmployed, std::nullopt);  // absent: not answered
    EXPECT_EQ(p.background.refusedVisa, std::nullopt);
    EXPECT_FALSE(p.sameAsCOR);
    EXPECT_TRUE(p.residentialSameAsMailing);
    EXPECT_EQ(a.kind, ApplicationKind::visit);
    EXPECT_EQ(a.workCity, "8634");
    EXPECT_EQ(a.visaType, "VisitorVisa");
    EXPECT_EQ(a.program, "");
    EXPECT_TRUE(a.extraForms.empty());

    // From no concepts at all: sameAsCOR defaults to true, the background equals a default
    // Background, and the kind is visit.
    const auto [empty, emptyApp] = recordsFromConcepts({});
    EXPECT_EQ(empty.dob, "");
    EXPECT_TRUE(empty.employment.empty());
    EXPECT_TRUE(empty.sameAsCOR);
    EXPECT_EQ(empty.background, Background{});
    EXPECT_EQ(emptyApp.kind, ApplicationKind::visit);
}

}  // namespace
