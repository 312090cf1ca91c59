// The client records, their JSON files and the small helpers beside them.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <algorithm>
#include <functional>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "ArchiveTestSupport.h"
#include "Model/AtomicWrite.h"
#include "Model/CaseFile.h"
#include "Model/FolderNames.h"
#include "Model/NaturalOrder.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"

using nlohmann::json;

namespace {

// A profile with every field set to a value that differs from its default.
ClientProfile fullProfile() {
    // Starts from the sample profile and then sets fields away from their defaults, so a round
    // trip that dropped or reset any one of these fields would show up as an inequality in the
    // round-trip and strictness tests.
    ClientProfile p = demoProfile();
    p.aliasName = {"CHEUNG", "SAM"};
    p.nationalID = {"110101198506150011", "China", "2015-01-01", "2035-01-01"};
    p.usCard = {"USC123", "2030-01-01"};
    p.residence.from = "1985-06-15";
    p.residence.to = "2030-12-31";
    p.sameAsCOR = false;
    p.residential.poBox = "PO 9";
    p.residential.apt = "12B";
    p.residentialSameAsMailing = false;
    p.mailing.poBox = "PO 1";
    p.mailing.apt = "3";
    p.background.usedOtherName = true;
    p.background.currentlyEmployed = false;
    p.background.previouslyApplied = true;
    p.background.military = false;
    p.background.illTreatment = false;
    p.background.refusalDetails = "2019 US B2";
    p.residence.other = "Work visa";
    // Two rows with different shapes: one with all dates filled, and one with empty dates and only
    // the free-text last field set.
    p.previousResidences = {{"202", "03", "2018-01-01", "2018-06-01", ""}, {"011", "06", "", "", "Exchange"}};
    p.applyingFrom = {"022", "03", "2026-01-01", "2026-03-01", ""};
    p.phone = {"02", "86", "13800001111", ""};
    p.fax = {"", "1", "6045551234", "12"};
    p.mailing.district = "Chaoyang";
    p.previousMarriage = {{"LIU", "MEI"}, "1986-01-02", "01", "2008-01-01", "2012-01-01"};
    p.mostAtEase = "01";
    // front() is the first employment row. When the sample already has rows, that row is the
    // sample's own and not the one appended here. The round-trip test reads employment[1], which
    // needs the sample to hold at least one row before this push.
    p.employment.push_back(EmploymentEntry{});
    p.employment.front().to = "2024-05";
    p.employment.front().province = "11";
    p.education.push_back(EducationEntry{});
    // Quotes, a slash and non-ASCII text together check that escaping and UTF-8 survive encoding
    // and decoding unchanged.
    p.displayName = "张三 \"Sam\" / 测试";
    return p;
}

// Sets the visit, contact and extra-form fields on top of the work sample, so one record carries
// both the visit part and the work part of an application.
VisaApplication fullApplication() {
    VisaApplication a = demoWorkApplication();
    a.visaType = "Visitor Visa";
    a.purpose = "Business";
    a.visitFrom = "2030-01-01";
    a.visitTo = "2030-02-01";
    a.funds = "1";
    a.contactName = "A";
    a.contactAddress = "B";
    a.purposeOther = "Wedding";
    a.contactRelationship = "Friend";
    a.contact2Name = "C";
    a.contact2Relationship = "Hotel";
    a.contact2Address = "D";
    a.extraForms = {"IMM5257", "IMM1295"};
    return a;
}

} // namespace

// Pins the exact key set written for a fresh profile at 36 top-level keys. Adding or removing a
// profile field must update this count, the background count below and the older-file test.
TEST(RecordFiles, DefaultProfileWritesEveryKeyWithItsDefault) {
    ClientProfile p;
    json j = json::parse(encodeProfile(p));
    EXPECT_EQ(j.size(), 36u);
    EXPECT_EQ(j["sameAsCOR"], true);
    EXPECT_EQ(j["residentialSameAsMailing"], true);
    EXPECT_EQ(j["employment"], json::array());
    EXPECT_EQ(j["education"], json::array());
    EXPECT_EQ(j["displayName"], "");
    // A new member has answered no question: every answer is null, every details text empty.
    ASSERT_EQ(j["background"].size(), 22u);
    // The key is streamed into the failure message, so a wrong default names the answer it belongs
    // to.
    for (auto &[key, value] : j["background"].items())
        EXPECT_TRUE(value.is_null() || value == "") << key;
    EXPECT_EQ(j["previousResidences"], json::array());
    EXPECT_EQ(j["passport"], json({{"country", ""}, {"expires", ""}, {"issued", ""}, {"number", ""}}));
    // The mailing address always writes all nine of its keys, even when they are empty.
    EXPECT_EQ(j["mailing"].size(), 9u);
    // The id is an upper-case UUID text.
    std::string id = j["id"];
    // canonicalUUID returns an already canonical id unchanged, which is how the test checks that
    // the written id is in that form.
    EXPECT_EQ(canonicalUUID(id), id);
    // Two new profiles never share an id.
    EXPECT_NE(ClientProfile{}.id, ClientProfile{}.id);
}

// 26 keys pin the application schema. The kind defaults to the text visit, and the extra forms
// default to an empty array.
TEST(RecordFiles, DefaultApplicationWritesEveryKey) {
    json j = json::parse(encodeApplication(VisaApplication{}));
    EXPECT_EQ(j.size(), 26u);
    EXPECT_EQ(j["kind"], "visit");
    EXPECT_EQ(j["extraForms"], json::array());
}

// Checks the layout of the file: it opens with a brace and a two-space indent, keys are sorted
// (contactAddress before contactName, kind before lmia), and non-ASCII text is written raw.
TEST(RecordFiles, TextIsPrettySortedUtf8) {
    VisaApplication a;
    a.program = "C11";
    a.contactName = "王";
    std::string text = encodeApplication(a);
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_NE(text.find("\"contactName\": \"王\""), std::string::npos); // no \u escapes
    EXPECT_LT(text.find("\"contactAddress\""), text.find("\"contactName\""));
    EXPECT_LT(text.find("\"kind\""), text.find("\"lmia\""));
    EXPECT_LT(text.find("\"workTo\""), text.size());
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    // Nested objects are indented by two more spaces.
    std::string profile = encodeProfile(ClientProfile{});
    // Four spaces before criminal mark a key one level down, inside background. null is how an
    // unanswered question is written.
    EXPECT_NE(profile.find("\n    \"criminal\": null"), std::string::npos);
}

// Compares whole records, ids included, so a decoder that made fresh ids would fail here.
TEST(RecordFiles, RoundTripsGiveEqualRecordsIdsIncluded) {
    ClientProfile p = fullProfile();
    auto back = decodeProfile(encodeProfile(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    // Row ids are checked on their own too, on the second employment row.
    EXPECT_EQ(back->employment[1].id, p.employment[1].id);

    ClientProfile plain;
    EXPECT_EQ(decodeProfile(encodeProfile(plain)), plain);

    // The default, full and sample applications must each decode back to an equal value.
    for (const VisaApplication &a : {VisaApplication{}, fullApplication(), demoApplication()}) {
        auto backApp = decodeApplication(encodeApplication(a));
        ASSERT_TRUE(backApp);
        EXPECT_EQ(*backApp, a);
    }

    // One member for each of the four roles used here, with non-ASCII folder names, so every role
    // spelling goes through encoding and decoding.
    CaseFile c{{{"张三", MemberRole::principal}, {"李梅", MemberRole::spouse}, {"小明", MemberRole::child},
                {"x", MemberRole::other}}};
    EXPECT_EQ(decodeCaseFile(encodeCaseFile(c)), c);
    // A case with no members also round-trips.
    EXPECT_EQ(decodeCaseFile(encodeCaseFile(CaseFile{})), CaseFile{});
}

// Equality takes in the id and the background answers. A copy with a new id, or with one answer
// changed, compares unequal.
TEST(RecordFiles, EqualityCoversIds) {
    ClientProfile a;
    ClientProfile b = a;
    EXPECT_EQ(a, b);
    b.id = newUUIDText();
    EXPECT_NE(a, b);
    b = a;
    b.background.criminal = true;
    EXPECT_NE(a, b);
}

// One change to a valid profile file, and whether it must still read.
struct ProfileEdit {
    // Names the case in failure messages.
    const char *what;
    // Changes the JSON object of the full profile in place before it is dumped and decoded.
    std::function<void(json &)> edit;
    // Whether decodeProfile must still succeed after the edit.
    bool reads;
};

// The decoder rejects missing keys, null where text is expected, wrong scalar types, malformed
// ids, foreign types inside arrays and a top level that is not an object. Unknown keys at any
// depth are ignored.
TEST(RecordFiles, ProfileReadingIsStrict) {
    const ClientProfile base = fullProfile();
    const std::vector<ProfileEdit> edits = {
        {"unchanged", [](json &) {}, true},
        {"education missing", [](json &j) { j.erase("education"); }, false},
        {"displayName null", [](json &j) { j["displayName"] = nullptr; }, false},
        {"uci a number", [](json &j) { j["uci"] = 12345; }, false},
        {"sameAsCOR a text", [](json &j) { j["sameAsCOR"] = "true"; }, false},
        {"name an array", [](json &j) { j["name"] = json::array(); }, false},
        {"passport without expires", [](json &j) { j["passport"].erase("expires"); }, false},
        {"background military a text", [](json &j) { j["background"]["military"] = "no"; }, false},
        {"previous residence without status", [](json &j) { j["previousResidences"][0].erase("status"); }, false},
        {"employment row without from", [](json &j) { j["employment"][0].erase("from"); }, false},
        {"education row id bad", [](json &j) { j["education"][0]["id"] = "not-a-uuid"; }, false},
        {"id one digit short", [](json &j) { j["id"] = std::string(j["id"]).substr(1); }, false},
        {"id without dashes", [](json &j) { j["id"] = "0123456789ABCDEF0123456789ABCDEF0123"; }, false},
        {"employment holds a text", [](json &j) { j["employment"].push_back("x"); }, false},
        {"top level an array", [](json &j) { j = json::array({j}); }, false},
        {"unknown key", [](json &j) { j["favouriteColour"] = "blue"; }, true},
        {"unknown nested key", [](json &j) { j["passport"]["extra"] = 1; }, true},
    };
    for (const auto &e : edits) {
        // A fresh object for each case, so one edit never carries into the next.
        json j = toJSON(base);
        e.edit(j);
        auto back = decodeProfile(j.dump());
        EXPECT_EQ(back.has_value(), e.reads) << e.what;
        // An accepted file must also decode to exactly the base record, so ignored unknown keys
        // leave no trace in the result.
        if (e.reads && back) {
            EXPECT_EQ(*back, base) << e.what;
        }
    }
    // Truncated JSON, empty text and bytes that are not UTF-8 must give an empty result and not
    // throw, since an exception would fail the test.
    EXPECT_FALSE(decodeProfile("{\"id\": "));
    EXPECT_FALSE(decodeProfile(""));
    EXPECT_FALSE(decodeProfile("\xFF\xFE garbage"));
}

// Files written before the later records (phones, previous countries, the previous marriage, the
// declarations' details...) keep every answer they hold; what they lack reads as not given.
TEST(RecordFiles, AnOlderFileKeepsItsAnswersAndLacksOnlyTheLaterRecords) {
    // Removes only keys added later: at the top level, inside background, residence and mailing,
    // and in the first employment row. The answers that remain must come back as written, and each
    // removed one must take its default: a null answer, empty text, an empty list or a
    // default-constructed record.
    ClientProfile p = fullProfile();
    json j = toJSON(p);
    for (const char *later : {"previousResidences", "applyingFrom", "phone", "altPhone", "fax", "previousMarriage",
                              "mostAtEase"})
        j.erase(later);
    for (const char *later : {"tuberculosisContact", "violentOrganisation", "illTreatment", "medicalDetails",
                              "refusalDetails", "criminalDetails", "militaryDetails"})
        j["background"].erase(later);
    j["residence"].erase("other");
    j["mailing"].erase("district");
    j["employment"][0].erase("to");
    j["employment"][0].erase("province");
    // A false answer kept in an older file must be read as false, not reset to unanswered.
    j["background"]["criminal"] = false;  // an answer written by an earlier version
    auto back = decodeProfile(j.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->background.criminal, false);
    EXPECT_EQ(back->background.previouslyApplied, true);
    EXPECT_EQ(back->background.illTreatment, std::nullopt);
    EXPECT_EQ(back->background.refusalDetails, "");
    EXPECT_TRUE(back->previousResidences.empty());
    EXPECT_EQ(back->phone, Phone{});
    EXPECT_EQ(back->previousMarriage, PreviousMarriage{});
    EXPECT_EQ(back->employment[0].to, "");
    EXPECT_EQ(back->name, p.name);

    // Applications follow the same rule: the other-purpose text and the second contact's fields
    // may be absent, and they read as empty text.
    VisaApplication a = fullApplication();
    json aj = toJSON(a);
    for (const char *later : {"purposeOther", "contactRelationship", "contact2Name", "contact2Relationship",
                              "contact2Address"})
        aj.erase(later);
    auto backApp = decodeApplication(aj.dump());
    ASSERT_TRUE(backApp);
    EXPECT_EQ(backApp->contactName, a.contactName);
    EXPECT_EQ(backApp->contact2Name, "");
}

// A lower-case id is accepted and comes back equal to the upper-case id it was made from, so
// decoding brings ids to the canonical form.
TEST(RecordFiles, LowerCaseUuidIsAcceptedAndKept) {
    ClientProfile p;
    json j = toJSON(p);
    std::string lower = p.id;
    // Casts to unsigned char first, because std::tolower on a negative char value is undefined.
    for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    j["id"] = lower;
    auto back = decodeProfile(j.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, p.id);
}

// Only the exact lower-case texts visit and work are accepted. Another kind, a capitalised
// spelling, empty text and a number are all rejected.
TEST(RecordFiles, ApplicationKindMustBeKnown) {
    const std::vector<std::pair<json, bool>> kinds = {{"visit", true}, {"work", true}, {"study", false},
                                                      {"Work", false}, {"", false},    {1, false}};
    for (const auto &[kind, reads] : kinds) {
        json j = toJSON(VisaApplication{});
        j["kind"] = kind;
        auto back = decodeApplication(j.dump());
        EXPECT_EQ(back.has_value(), reads) << kind.dump();
        if (back && kind == "work") {
            EXPECT_EQ(back->kind, ApplicationKind::work);
        }
    }
    // Every extra-form entry must be text, and lmia is required even on a default application.
    json j = toJSON(VisaApplication{});
    j["extraForms"] = json::array({"IMM5257", 3});
    EXPECT_FALSE(decodeApplication(j.dump()));
    j = toJSON(VisaApplication{});
    j.erase("lmia");
    EXPECT_FALSE(decodeApplication(j.dump()));
}

// A member needs a known role and a folder name, and members must be present as an array. Each
// rejected case breaks exactly one of these rules.
TEST(RecordFiles, CaseFileRolesMustBeKnown) {
    EXPECT_TRUE(decodeCaseFile(R"({"members":[{"folderName":"a","role":"child"}]})"));
    EXPECT_FALSE(decodeCaseFile(R"({"members":[{"folderName":"a","role":"parent"}]})"));
    EXPECT_FALSE(decodeCaseFile(R"({"members":[{"folderName":"a"}]})"));
    EXPECT_FALSE(decodeCaseFile(R"({"members":null})"));
    EXPECT_FALSE(decodeCaseFile(R"({})"));
    EXPECT_EQ(memberRoleLabel(MemberRole::principal), "主申请人");
    EXPECT_EQ(memberRoleLabel(MemberRole::other), "其他申请人");
}

// Only exact full names map to their codes; any other text comes back unchanged. That covers an
// existing code, a different letter case, a leading space and empty text.
TEST(RecordHelpers, WorkPermitCode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Open Work Permit", "OWP"},
        {"OWP", "OWP"},
        {"open work permit", "open work permit"},
        {"Exemption from Labour Market Impact Assessment", "ELMO"},
        {"Start-up Business Class", "SBC"},
        {"Other", "Other"},
        {" OWP", " OWP"},
        {"", ""},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(workPermitCode(in), out) << in;
}

// relativeDateText adds days and then years to a yyyy-MM-dd date. For example, 365 days from the
// last day of 2023 gives 2024-12-30, because 2024 has 366 days, and two more years give
// 2026-12-30. Adding the years first would give 2026-12-31. One year from a leap day falls back to
// the end of February.
TEST(RecordHelpers, RelativeDateText) {
    struct Case {
        int days, years;
        const char *today, *expected;
    };
    const Case cases[] = {
        {0, 0, "2024-01-15", "2024-01-15"},  {30, 0, "2024-01-15", "2024-02-14"},
        {-1, 0, "2024-03-01", "2024-02-29"}, {0, 1, "2024-02-29", "2025-02-28"},
        {0, -4, "2024-02-29", "2020-02-29"}, {365, 2, "2023-12-31", "2026-12-30"},
        {120, 0, "2024-11-15", "2025-03-15"},
    };
    // 120 days from 2024-11-15 is 15 + 31 + 31 + 28 + 15 days, which crosses into a non-leap
    // February and lands on 2025-03-15.
    for (const auto &c : cases) EXPECT_EQ(relativeDateText(c.days, c.years, c.today), c.expected) << c.today;
    // With no date argument, the count starts from today's local date.
    EXPECT_EQ(relativeDateText(0, 0), QDate::currentDate().toString(u"yyyy-MM-dd").toStdString());
}

// The samples are built relative to today, so their expiry and visit dates are checked against
// relativeDateText and never go stale. The second person shares the principal's mailing address
// and names the principal as spouse; the third lives in another city.
TEST(RecordHelpers, SampleDatesLieAhead) {
    const std::string today = relativeDateText(0, 0);
    EXPECT_EQ(demoProfile().passport.expires, relativeDateText(0, 8));
    EXPECT_EQ(demoApplication().visitFrom, relativeDateText(90, 0));
    EXPECT_EQ(demoApplication().visitTo, relativeDateText(180, 0));
    EXPECT_GT(demoWorkApplication().workTo, today);
    auto people = demoProfiles();
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[1].passport.expires, relativeDateText(0, 5));
    EXPECT_EQ(people[2].passport.expires, relativeDateText(0, 7));
    EXPECT_EQ(people[1].spouseName, people[0].name);
    EXPECT_EQ(people[1].mailing, people[0].mailing);
    EXPECT_NE(people[2].mailing.city, people[0].mailing.city);
    EXPECT_NE(demoProfile().id, demoProfile().id); // built anew each time
}

// Separators and reserved characters become underscores, and a name made of only one or two dots
// is replaced whole. Three dots and spaces around a name are left as given.
TEST(FolderNamesTest, SafeFolderName) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"A/B", "A_B"},          {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {" 张三 ", " 张三 "},     {"//", "__"},
        {".", "_"},              {"..", "__"},
        {"...", "..."},          {"C11-张三", "C11-张三"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(safeFolderName(in), out) << in.toStdString();
    // Input of only whitespace falls back to the fixed applicant label; other input is trimmed.
    EXPECT_EQ(personNameOrDefault(" \t\n"), "申请人");
    EXPECT_EQ(personNameOrDefault("  李四 "), "李四");
}

TEST(FolderNamesTest, PlainPathComponent) {
    // A plain component is one non-empty name with no slash, backslash or NUL byte, and it is not
    // . or ..; a leading dot is allowed. The explicit length 3 keeps the embedded NUL inside the
    // std::string.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"张三", true},  {"a b", true},   {"...", true}, {".hidden", true}, {"", false},
        {".", false},    {"..", false},   {"a/b", false}, {"/abs", false},  {"a\\b", false},
        {"../x", false}, {std::string("a\0b", 3), false},
    };
    for (const auto &[name, plain] : cases) EXPECT_EQ(isPlainPathComponent(name), plain) << name;
}

// Without a collation of the locale (C): case-insensitive, numbers by value.
TEST(NaturalOrderTest, CaseInsensitiveNumbersByValue) {
    const QLocale c = QLocale::c();
    auto compare = [&](QStringView a, QStringView b) { return naturalCompare(a, b, c); };
    // Digit runs compare by value, so x9 comes before x10, and numbers of equal value such as x9,
    // x09 and x009a still get one fixed order among themselves.
    std::vector<QString> names = {"Case 10", "case 2", "Case 1", "b", "A", "x9", "x10", "x009a", "x09", "张三", "C11-张三"};
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return compare(a, b) < 0; });
    const std::vector<QString> expected = {"A",  "b",  "C11-张三", "Case 1", "case 2", "Case 10",
                                           "x9", "x09", "x009a", "x10",   "张三"};
    EXPECT_EQ(names, expected);
    // Names that differ only in letter case still compare non-zero, so the sort result does not
    // depend on input order.
    EXPECT_EQ(compare(u"a", u"A") != 0, true); // a total order: different names never tie
    EXPECT_LT(compare(u"Case", u"Case 1"), 0);
    // Twenty digits already exceed the 64-bit range, yet the shorter number still sorts first, so
    // values that large are still compared by magnitude.
    EXPECT_LT(compare(u"99999999999999999999", u"100000000000000000000"), 0);
}

// Under a Chinese locale, Chinese names follow pinyin order (the locale puts them before Latin
// letters), numbers by value.
TEST(NaturalOrderTest, ChineseNamesInPinyinOrderUnderAChineseLocale) {
    // C2 before C11 shows that digits are still compared by value after a shared prefix under this
    // locale.
    std::vector<QString> names = {"张三家庭", "王五", "李四", "阿明", "C11-张三", "C2-王五"};
    const QLocale zh(QLocale::Chinese, QLocale::China);
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return naturalCompare(a, b, zh) < 0; });
    const std::vector<QString> expected = {"阿明", "李四", "王五", "张三家庭", "C2-王五", "C11-张三"};
    EXPECT_EQ(names, expected);
}

// The second write replaces the whole content, and no temporary sibling is left behind. A failed
// write leaves whatever stands at the path as it was, and does not create the missing parent
// folder.
TEST(AtomicWriteTest, ReplacesWholeAndFailureKeepsOldFile) {
    archive_test::app();
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.json");
    ASSERT_TRUE(writeFileAtomically(path, std::string_view("old")));
    ASSERT_TRUE(writeFileAtomically(path, std::string_view("new text")));
    EXPECT_EQ(archive_test::readText(path), "new text");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"profile.json"});
    // A target that cannot be replaced (a folder stands there) fails and leaves the folder as it was.
    QDir(dir.path()).mkdir("case.json");
    EXPECT_FALSE(writeFileAtomically(dir.filePath("case.json"), std::string_view("x")));
    EXPECT_TRUE(QFileInfo(dir.filePath("case.json")).isDir());
    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(writeFileAtomically(dir.filePath("missing/profile.json"), std::string_view("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}
