// The JSON import record, its strict parsing, the merge rules and the prompt text.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "Import/ImportPrompt.h"
#include "Import/ProfileImport.h"
#include "Import/ProfileMerge.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"

namespace {

TEST(ImportJSONBody, TrimsAndTakesTheInsideOfAFencedBlock) {
    struct Case {
        const char *text;
        const char *body;
    };
    // The body between a fence's first line and its last fence is taken; otherwise the text is
    // only trimmed of white space.
    const Case cases[] = {
        {"  {\"a\":1}\n\n", "{\"a\":1}"},
        {"```json\n{\"a\":1}\n```", "{\"a\":1}"},
        {"\n```\n{\"a\":1}\n```\n  ", "{\"a\":1}"},
        {"```json\n{\"a\":\"```\"}\n```", "{\"a\":\"```\"}"},  // the last fence closes
        {"```json {\"a\":1}", ""},                             // no line break: all of it is the fence line
        {"```\n{\"a\":1}", "{\"a\":1}"},                        // no closing fence
        {"\u3000{\"a\":1}\u3000", "{\"a\":1}"},                 // ideographic spaces count as white space
        {"", ""},
    };
    // Each case prints its text when it fails.
    for (const Case &c : cases) EXPECT_EQ(importJSONBody(c.text), c.body) << c.text;
}

TEST(ParseImportJSON, OneFamilyNameGivesThatNameAndDefaultsElsewhere) {
    const ImportParse parsed = parseImportJSON(R"({"familyName":"LI"})");
    ASSERT_TRUE(parsed.ok()) << parsed.failure.description;
    const ClientProfile &p = parsed.records->profile;
    EXPECT_EQ(p.name.family, "LI");
    // With no given name, the display name is the family name alone.
    EXPECT_EQ(p.displayName, "LI");
    ClientProfile expected;
    // The parser gives the profile a new id, so the id is copied; every other field must stay at
    // its default.
    expected.id = p.id;
    expected.name.family = "LI";
    expected.displayName = "LI";
    EXPECT_EQ(p, expected);
    // A text without "application" leaves the application at its default.
    EXPECT_EQ(parsed.records->application, VisaApplication{});
}

TEST(ParseImportJSON, AGivenMemberSetsItsFieldANullOneNothing) {
    // A fenced text with nulls, with partial objects and with a member the parser does not know,
    // which it ignores without failing.
    const char *text = R"(```json
{
  "familyName": "ZHANG", "givenName": "SAN", "nameNative": "张三", "uci": "1234567890",
  "sex": "M Male", "dob": "1985-06-15", "birthCity": "Beijing", "birthCountry": "China",
  "citizenship": "China", "maritalStatus": "Married", "nativeLanguage": "Chinese",
  "ableToCommunicate": "English", "serviceLanguage": "English",
  "passport": { "number": "EA1", "country": "China", "issued": "2022-04-01" },
  "residence": { "country": "China", "status": "Citizen" },
  "mailing": { "street": "88 Jianguo Road", "city": "Beijing", "country": "China" },
  "employment": [ { "occupation": "Engineer", "from": "2010-07" }, { "employer": "ACME" } ],
  "background": { "criminal": true, "currentlyEmployed": null, "military": false },
  "application": { "visaType": "Visitor Visa", "funds": "5000", "contactName": null },
  "sameAsCOR": false, "residentialSameAsMailing": true, "unknownMember": [1, 2, 3]
}
```)";
    const ImportParse parsed = parseImportJSON(text);
    ASSERT_TRUE(parsed.ok()) << parsed.failure.description;
    const ClientProfile &p = parsed.records->profile;
    // The display name is the family name, a space and the given name.
    EXPECT_EQ(p.displayName, "ZHANG SAN");
    EXPECT_EQ(p.nameNative, "张三");
    EXPECT_EQ(p.sex, "M Male");
    EXPECT_EQ(p.passport.issued, "2022-04-01");
    // Members left out of a given object stay empty.
    EXPECT_EQ(p.passport.expires, "");
    EXPECT_EQ(p.residence.status, "Citizen");
    EXPECT_EQ(p.mailing.street, "88 Jianguo Road");
    EXPECT_EQ(p.mailing.streetNo, "");
    ASSERT_EQ(p.employment.size(), 2u);
    EXPECT_EQ(p.employment[0].occupation, "Engineer");
    EXPECT_EQ(p.employment[1].employer, "ACME");
    // Each imported row gets its own id.
    EXPECT_NE(p.employment[0].id, p.employment[1].id);
    // A Background holding only the two answers given; the null for currentlyEmployed leaves it at
    // its default.
    Background b;
    b.criminal = true;  // what the text answers, and nothing it does not
    b.military = false;
    EXPECT_EQ(p.background, b);
    EXPECT_FALSE(p.sameAsCOR);
    const VisaApplication &a = parsed.records->application;
    EXPECT_EQ(a.visaType, "Visitor Visa");
    EXPECT_EQ(a.funds, "5000");
    // A null text member stays empty.
    EXPECT_EQ(a.contactName, "");
    EXPECT_EQ(a.kind, ApplicationKind::visit);

    // An explicit false is kept as false, unlike a null.
    const ImportParse unemployed = parseImportJSON(R"({"background":{"currentlyEmployed":false}})");
    ASSERT_TRUE(unemployed.ok());
    EXPECT_EQ(unemployed.records->profile.background.currentlyEmployed, false);
}

// The JSON template inside the prompt.
std::string promptTemplate() {
    // The template runs from the first "{\n" to the last "\n}", its closing brace included: the
    // length is close + 2 - open. Either one missing gives the empty string, which does not parse.
    const std::string_view prompt = importPrompt();
    const auto open = prompt.find("{\n"), close = prompt.rfind("\n}");
    if (open == std::string_view::npos || close == std::string_view::npos) return {};
    return std::string(prompt.substr(open, close + 2 - open));
}

// Where a member of the import record lands: the same place in profile.json, but for the
// applicant's own name, and the application's members in application.json.
std::pair<bool, nlohmann::json::json_pointer> landing(const std::string &memberPath) {
    using Pointer = nlohmann::json::json_pointer;
    // The import's familyName and givenName land in profile.json's name object.
    if (memberPath == "/familyName") return {false, Pointer("/name/family")};
    if (memberPath == "/givenName") return {false, Pointer("/name/given")};
    const std::string application = "/application/";
    // The application's members land in application.json, keeping the leading slash:
    // "/application/funds" becomes "/funds".
    if (memberPath.starts_with(application)) return {true, Pointer(memberPath.substr(application.size() - 1))};
    return {false, Pointer(memberPath)};
}

// Every member the prompt's template holds, given a value of its own, is found in its field of
// the records; and every field of the records an import may set is in the template.
TEST(ParseImportJSON, EveryMemberOfTheTemplateLandsInItsField) {
    // Flattening gives one entry for each leaf of the template, keyed by its JSON pointer.
    const nlohmann::json blank = nlohmann::json::parse(promptTemplate());
    const nlohmann::json members = blank.flatten();
    ASSERT_GT(members.size(), 100u);
    // Run twice, so that every yes/no question of the template is shown to land both as yes and as
    // no.
    for (bool answer : {true, false}) {
        nlohmann::json filled = members;
        int n = 0;
        for (auto &[path, value] : filled.items()) {
            // Each text gets a different value, "v1", "v2" and so on, so a value landing in
            // another member's field is caught.
            if (value.is_string()) value = "v" + std::to_string(++n);
            else if (value.is_null()) value = answer;  // a yes/no question
            else ADD_FAILURE() << path << " holds " << value.dump() << " in the template";
        }
        // The flat entries are put back into nested JSON and turned into text, as parseImportJSON
        // takes it.
        const ImportParse parsed = parseImportJSON(filled.unflatten().dump());
        ASSERT_TRUE(parsed.ok()) << parsed.failure.description;
        const nlohmann::json profile = toJSON(parsed.records->profile), application = toJSON(parsed.records->application);
        for (const auto &[path, value] : filled.items()) {
            const auto [inApplication, at] = landing(path);
            const nlohmann::json &record = inApplication ? application : profile;
            // The field must exist in the record and hold exactly the value given.
            EXPECT_TRUE(record.contains(at) && record[at] == value)
                << path << " = " << value.dump() << " -> " << at.to_string() << " = "
                << (record.contains(at) ? record[at].dump() : "(none)");
        }
        EXPECT_EQ(parsed.records->switches, (GivenSwitches{true, true, false}));  // the prompt asks no display name
    }

    // The fields no import sets: ids, the derived display name, the current residence's dates
    // (never merged), the residential P.O. box (never merged), the application's kind, program
    // and extra forms (the member's own).
    const std::set<std::string> notImported = {
        "/id", "/displayName", "/residence/from", "/residence/to", "/residential/poBox", "/employment/0/id",
        "/education/0/id", "/kind", "/program", "/extraForms"};
    // One row in each list, so the flattened profile holds the members of a row and not just an
    // empty list.
    ClientProfile oneOfEach;
    oneOfEach.previousResidences.emplace_back();
    oneOfEach.employment.emplace_back();
    oneOfEach.education.emplace_back();
    std::set<std::string> reached;
    // The pointer every template member lands at.
    for (const auto &[path, value] : members.items()) reached.insert(landing(path).second.to_string());
    // Every field of a profile and of a default application must be reached from the template or
    // be listed as never imported; a new record field missing from the template fails here.
    for (const nlohmann::json &record : {toJSON(oneOfEach), toJSON(VisaApplication{})}) {
        const nlohmann::json fields = record.flatten();
        for (const auto &[path, value] : fields.items())
            EXPECT_TRUE(reached.count(path) || notImported.count(path)) << path << " is not in the template";
    }
}

TEST(ParseImportJSON, WrongShapesFailTheWholeTextWithAReadableMessage) {
    // A hundred thousand nested arrays, which must fail with a message.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    struct Case {
        std::string text;
        const char *mentions;  // a part of the message
    };
    // A member of the wrong type fails the whole text and names that member; an empty fragment
    // only requires a non-empty message, since find("") is always 0.
    const Case cases[] = {
        {R"({"dob": 19850615})", "dob"},
        {R"({"passport": "EA1"})", "passport"},
        {R"({"employment": {"occupation": "x"}})", "employment"},
        {R"({"employment": [{"from": 2010}]})", "from"},
        {R"({"background": {"criminal": "yes"}})", "criminal"},
        {R"({"sameAsCOR": 1})", "sameAsCOR"},
        {R"(["familyName"])", ""},
        {R"({"familyName": "LI")", "JSON"},
        {"not json at all", "JSON"},
        {"", "JSON"},
        {deep, ""},
        {"{\"familyName\": \"\xff\"}", ""},
    };
    for (const Case &c : cases) {
        const ImportParse parsed = parseImportJSON(c.text);
        EXPECT_FALSE(parsed.ok()) << c.text.substr(0, 60);
        EXPECT_FALSE(parsed.failure.description.empty()) << c.text.substr(0, 60);
        EXPECT_NE(parsed.failure.description.find(c.mentions), std::string::npos)
            << c.text.substr(0, 60) << " -> " << parsed.failure.description;
        // importJSONText gives no records and prefixes the parser's description with its own
        // failure text.
        const JSONImportResult shown = importJSONText(c.text);
        EXPECT_FALSE(shown.records);
        EXPECT_EQ(shown.errorText, "JSON 解析失败：" + parsed.failure.description);
    }
    // A text starting with the bytes \xff\xfe fails with this whole failure, including its source,
    // its number and its text about the text's encoding.
    const ImportParse bad = parseImportJSON("\xff\xfe{}");
    EXPECT_EQ(bad.failure, (ImportFailure{"import", 1, "文本编码异常"}));
    EXPECT_EQ(importJSONText("\xff\xfe{}").errorText, "JSON 解析失败：文本编码异常");
}

TEST(MergeProfile, ImportedTextsWinEmptyOnesKeepTheMembers) {
    ClientProfile member = demoProfile();
    // Values the import must not replace: the residence's start date and the residential P.O. box
    // are never merged.
    member.residence.from = "2000-01-01";
    member.residential.poBox = "PO 7";
    member.background.criminal = true;
    member.sameAsCOR = false;
    const ClientProfile before = member;

    // Only a few fields are set; every empty text of the import leaves the member's value.
    ClientProfile imported;
    imported.name.family = "LI";
    imported.displayName = "LI";
    imported.residence.from = "1999-09-09";
    imported.residential.poBox = "PO 1";
    imported.residential.city = "Shanghai";
    mergeProfile(member, imported);

    // The member keeps its own id.
    EXPECT_EQ(member.id, before.id);
    EXPECT_EQ(member.name.family, "LI");
    EXPECT_EQ(member.name.given, before.name.given);
    EXPECT_EQ(member.displayName, "LI");
    EXPECT_EQ(member.passport, before.passport);
    EXPECT_EQ(member.residence.from, "2000-01-01");
    EXPECT_EQ(member.residential.poBox, "PO 7");
    EXPECT_EQ(member.residential.city, "Shanghai");
    EXPECT_EQ(member.employment, before.employment);  // an empty list never replaces rows
    EXPECT_EQ(member.background, before.background);  // the import answers nothing, so nothing changes
    // The member's false becomes true: mergeProfile takes this switch from the imported profile,
    // though the test never set it there.
    EXPECT_TRUE(member.sameAsCOR);
    // Only the fields that changed are listed, in sorted order; the residence date and P.O. box do
    // not appear.
    EXPECT_EQ(changedFields(before, member),
              (std::vector<std::string>{"displayName", "name.family", "residential.city", "sameAsCOR"}));

    ClientProfile oneJob;
    // One non-empty row replaces the member's whole list.
    oneJob.employment.push_back({});
    oneJob.employment[0].occupation = "Chef";
    mergeProfile(member, oneJob);
    ASSERT_EQ(member.employment.size(), 1u);
    EXPECT_EQ(member.employment[0].occupation, "Chef");

    // The same rows imported again carry new ids, and that is no change.
    const ClientProfile chef = member;
    ClientProfile sameJob;
    sameJob.employment.push_back(chef.employment[0]);
    // The same row under a new id.
    sameJob.employment[0].id = newUUIDText();
    mergeProfile(member, sameJob);
    // The row and its id come from the import.
    EXPECT_NE(member.employment[0].id, chef.employment[0].id);
    // A new id alone is no change.
    EXPECT_TRUE(changedFields(chef, member).empty());
    member.employment[0].city = "Xi'an";
    // Any other change in a row reports the whole list as "employment".
    EXPECT_EQ(changedFields(chef, member), std::vector<std::string>{"employment"});
}

// A JSON text changes the member's records only where it holds a value: the switches it leaves
// out, the answers it gives as null and the application's kind stay the member's.
TEST(MergeImported, AJSONTextChangesOnlyWhatItCarries) {
    ClientProfile member = demoProfile();
    // Each of these differs from what a case sets, so a change taken shows in changedFields.
    member.sameAsCOR = false;
    member.applyingFrom.country = "Japan";
    member.residentialSameAsMailing = false;
    member.residential.city = "Shanghai";
    member.residence.from = "2000-01-01";
    member.background.military = false;
    // A work application, so each case can check that the kind stays work.
    VisaApplication application = demoWorkApplication();
    struct Case {
        const char *text;
        std::vector<std::string> profile, application;  // the fields that change
    };
    // Nulls, empty texts, empty lists and rows without a known value change nothing; the
    // residence's start date is ignored while its other members are taken; a family name changes
    // name.family but not the display name, which changes only when given.
    const Case cases[] = {
        {R"({"application": {"purpose": "Business"}})", {}, {"purpose"}},
        {R"({"application": {"workTo": "2030-01-31", "funds": null}})", {}, {"workTo"}},
        {R"({"sameAsCOR": true})", {"sameAsCOR"}, {}},
        {R"({"residentialSameAsMailing": null, "sameAsCOR": null})", {}, {}},
        {R"({"background": {"military": null, "criminal": null, "illTreatment": true}})", {"background.illTreatment"}, {}},
        {R"({"background": {"military": true}})", {"background.military"}, {}},
        {R"({"employment": [], "education": null, "previousResidences": []})", {}, {}},
        // The template's rows left as they are, or with nothing known.
        {R"({"employment": [{"occupation": null, "employer": ""}], "education": [{}], "previousResidences": [{"country": null}]})",
         {}, {}},
        {R"({"residence": {"from": "1999-09-09", "other": "Visitor"}})", {"residence.other"}, {}},
        {R"({"phone": {"number": "5551234"}, "mailing": {"district": "Chaoyang"}})",
         {"mailing.district", "phone.number"}, {}},
        // The name is the client's; the member keeps the name the consultant gave it in the archive.
        {R"({"familyName": "LI"})", {"name.family"}, {}},
        {R"({"displayName": "李四", "familyName": "LI"})", {"displayName", "name.family"}, {}},
        {R"({"displayName": null, "givenName": "", "uci": ""})", {}, {}},
    };
    for (const Case &c : cases) {
        const ImportParse parsed = parseImportJSON(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.failure.description;
        ClientProfile profile = member;
        VisaApplication merged = application;
        mergeImported(profile, merged, *parsed.records);
        // The changed fields are compared as exact sorted lists.
        EXPECT_EQ(changedFields(member, profile), c.profile) << c.text;
        EXPECT_EQ(changedFields(application, merged), c.application) << c.text;
        // No import text changes the application's kind.
        EXPECT_EQ(merged.kind, ApplicationKind::work) << c.text;
    }

    // A filled form (and the sample data) answers both switches: they are taken.
    ClientProfile profile = member;
    VisaApplication merged = application;
    // Records built without a text's switches, as a filled form gives them.
    mergeImported(profile, merged, ImportedRecords{demoProfile(), demoApplication()});
    EXPECT_TRUE(profile.sameAsCOR);
    EXPECT_TRUE(profile.residentialSameAsMailing);
}

TEST(MergeApplication, KindStaysTextsFollowExtraFormsUnite) {
    VisaApplication member = demoWorkApplication();
    // The member's own extra forms, to be united with the import's.
    member.extraForms = {"IMM1295", "IMM5257"};
    const VisaApplication before = member;
    VisaApplication imported = demoApplication();
    imported.extraForms = {"IMM5257", "IMM0008"};
    // The imported application is the visit one, whose texts replace the member's.
    mergeApplication(member, imported);
    EXPECT_EQ(member.kind, ApplicationKind::work);
    // The program comes from the import, as a text that it carries.
    EXPECT_EQ(member.program, "TRV");
    EXPECT_EQ(member.visaType, "Visitor Visa");
    EXPECT_EQ(member.lmia, before.lmia);  // not given by the import
    // The extra forms are united without duplicates and sorted: {IMM1295, IMM5257} with {IMM5257,
    // IMM0008} gives IMM0008, IMM1295, IMM5257.
    EXPECT_EQ(member.extraForms, (std::vector<std::string>{"IMM0008", "IMM1295", "IMM5257"}));
    const auto changed = changedFields(before, member);
    EXPECT_TRUE(std::find(changed.begin(), changed.end(), "program") != changed.end());
    EXPECT_TRUE(std::find(changed.begin(), changed.end(), "extraForms") != changed.end());
    EXPECT_TRUE(std::find(changed.begin(), changed.end(), "kind") == changed.end());
    // changedFields returns its names in sorted order.
    EXPECT_TRUE(std::is_sorted(changed.begin(), changed.end()));
}

TEST(ImportPrompt, TheExactTextOfTheCopyButton) {
    const std::string_view prompt = importPrompt();
    // The exact length and line count, so any edit of the prompt's text fails here; it does not
    // end with a line break.
    EXPECT_EQ(prompt.size(), 4245u);
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 73);
    EXPECT_NE(prompt.back(), '\n');
    EXPECT_EQ(prompt.substr(0, prompt.find('\n')),
              "你是移民资料整理助手。把我随后给你的【客户原始信息】整理成一段严格的 JSON，用于导入填表系统。");
    EXPECT_NE(prompt.find("资料里没有、不确定的值一律填 null：不要留 \"\"，不要填 false，不要编造、不要猜。"),
              std::string_view::npos);
    // No yes/no answer in the prompt is filled in as false.
    EXPECT_EQ(prompt.find(": false"), std::string_view::npos) << "no answer is given in advance";
    EXPECT_TRUE(prompt.ends_with("【客户原始信息】：\n（把客户发来的资料粘在这里）"));
    // The template inside the prompt is itself an import text that parses, and carries nothing:
    // no answer, no switch, no row.
    const ImportParse parsed = parseImportJSON(promptTemplate());
    ASSERT_TRUE(parsed.ok()) << parsed.failure.description;
    // The template answers no background question.
    EXPECT_EQ(parsed.records->profile.background, Background{});
    EXPECT_EQ(parsed.records->switches, (GivenSwitches{false, false, false}));
    EXPECT_TRUE(parsed.records->profile.employment.empty());
    EXPECT_TRUE(parsed.records->profile.previousResidences.empty());
}

}  // namespace
