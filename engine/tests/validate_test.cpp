// The validation run: the forms' own scripts in the script host, the outcome and the report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "xfa/script_host.h"
#include "xfa/validate.h"
#include "xfa/schema.h"
#include "lib/error.h"
#include "lib/fill.h"
#include "lib/loaded_form.h"
#include "lib/xml_helpers.h"

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Joins the forms directory, fixed at build time through BW_FORMS_DIR, with a file name; whether
// the file exists is not checked here, so a wrong name only shows up as an error from the loader.
std::string formPath(const char *name) { return std::string(BW_FORMS_DIR) + "/" + name; }

// A linear search used in place of a matcher so that a loop can stream the path it is checking
// after a failed EXPECT and name the exact entry.
bool contains(const std::vector<std::string> &v, const std::string &s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Sets values in a datasets packet by data path (dotted names under the data element, "[k]" for
// the k-th of same-name siblings); the elements must exist.
std::string withValues(const std::string &datasets,
                       const std::vector<std::pair<std::string, std::string>> &values) {
    // The packet is parsed fresh on each call, so every call starts from the blank datasets it is
    // given and the caller's string is never changed.
    pugi::xml_document doc;
    bw::xml::parse(doc, datasets);
    // Paths are walked from the data element downward, so each one starts with the form's root
    // name, for example form1.Page1.PersonalDetails.DOBMonth.
    pugi::xml_node data = bw::xml::first_child(doc.document_element(), "data");
    for (const auto &[path, value] : values) {
        pugi::xml_node n = data;
        std::stringstream ss(path);
        std::string piece;
        while (std::getline(ss, piece, '.')) {
            const auto bracket = piece.find('[');
            // The index is read from the digits after the bracket, and stoi stops at the closing
            // bracket. For "Choice[1]", bracket is 6, stoi("1]") gives 1 and the name is "Choice".
            // A piece with no bracket gets 0, which means the first match.
            int k = bracket == std::string::npos ? 0 : std::stoi(piece.substr(bracket + 1));
            const std::string name = piece.substr(0, bracket);
            // The search starts at the first child with the wanted name. Each later step moves to
            // the next sibling and counts down only on siblings with the same local name, so other
            // elements in between are skipped. For k=1 with children Choice, Other, Choice, the
            // walk stops on the second Choice.
            n = bw::xml::first_child(n, name);
            while (n && k > 0) {
                n = n.next_sibling();
                if (n && bw::xml::local_name(n) == name) --k;
            }
            // A path that matches nothing throws instead of creating the element, so a mistyped
            // path fails the test loudly and cannot quietly validate an unchanged form.
            if (!n) throw std::runtime_error("no data element for " + path);
        }
        while (n.first_child()) n.remove_child(n.first_child());
        n.append_child(pugi::node_pcdata).set_value(value.c_str());
    }
    std::ostringstream out;
    // The packet is written raw and without an XML declaration, the same bare shape the helpers
    // below build for validate_packets.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// ---- small forms ----

const char *const kTemplateHead =
    R"(<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/"><subform name="form1">)";
// kTemplateTail closes the form1 subform and the template that kTemplateHead opens; templateOf
// wraps each small test form between the two.
const char *const kTemplateTail = "</subform></template>";

// The body goes inside CDATA, so JavaScript with < or & needs no escaping; the name attribute is
// pasted in unescaped, as given.
std::string script(const std::string &name, const std::string &body) {
    return "<script contentType=\"application/x-javascript\" name=\"" + name + "\"><![CDATA[" + body +
           "]]></script>";
}

// Every script is placed in a variables element at the top of form1, before the page body, which
// is where the host picks up form-level script objects such as validateForm, color and util.
std::string templateOf(const std::string &body, const std::string &scripts = "") {
    return std::string(kTemplateHead) + "<variables>" + scripts + "</variables>" + body + kTemplateTail;
}

// datasetsOf gives the root form1 element and the caller supplies everything below it;
// MalformedInputFailsCleanly shows that a packet with no data element is rejected.
std::string datasetsOf(const std::string &form1_body) {
    return R"(<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data><form1>)" +
           form1_body + "</form1></xfa:data></xfa:datasets>";
}

// A required field gets validate nullTest="error", which the check treats as required when empty.
// extra is appended inside the field after the caption, for example the items lists of a
// drop-down.
std::string field(const std::string &name, const std::string &caption, bool required,
                  const std::string &ui = "textEdit", const std::string &extra = "") {
    return "<field name=\"" + name + "\"><ui><" + ui + "/></ui><caption><value><text>" + caption +
           "</text></value></caption>" + (required ? "<validate nullTest=\"error\"/>" : "") + extra +
           "</field>";
}

// A page with one personal section: a required name, an optional e-mail, a required yes/no
// question and a required month, and a drop-down with three choices.
std::string personalTemplate(const std::string &scripts = "") {
    // The drop-down has two item lists: display labels, and a save="1" list of saved values.
    // StaticRequirementsLabelsAndValues shows that either list counts as a valid answer. The
    // family name caption starts with "* ", and the month's caption "MM" is a weak caption.
    return templateOf(
        "<subform name=\"Page1\"><subform name=\"PersonalDetails\">" +
            field("FamilyName", "* Family name", true) + field("Email", "E-mail address", false) +
            "<exclGroup name=\"Married\"><caption><value><text>Are you married?</text></value>"
            "</caption>" +
            field("Yes", "Yes", false, "checkButton") + field("No", "No", false, "checkButton") +
            "</exclGroup>" + field("DOBMonth", "MM", true) +
            field("Sex", "Sex", true, "choiceList",
                  "<items><text>Female</text><text>Male</text><text>Unknown</text></items>"
                  "<items save=\"1\"><text>F</text><text>M</text><text>U</text></items>") +
            "</subform></subform>",
        scripts);
}

// Every field element is written even when its value is empty, so blank answers are present but
// empty, not absent. Married gets one data element for the whole exclGroup, not one per button.
std::string personalData(const std::string &family, const std::string &email = "",
                         const std::string &married = "", const std::string &month = "",
                         const std::string &sex = "") {
    return datasetsOf("<Page1><PersonalDetails><FamilyName>" + family + "</FamilyName><Email>" + email +
                      "</Email><Married>" + married + "</Married><DOBMonth>" + month +
                      "</DOBMonth><Sex>" + sex + "</Sex></PersonalDetails></Page1>");
}

// A validateForm object whose validateCompletedForm runs the given sections.
std::string validateFormScript(const std::string &sections_called, const std::string &functions) {
    // sections_called becomes the body of validateCompletedForm, and functions are defined after
    // it. The tests show that only functions named validate... are reported as sections when they
    // throw.
    return script("validateForm", "function validateCompletedForm() {\n" + sections_called + "\n}\n" +
                                      functions);
}

// The common prefix of the small form's field paths, used so that expected paths read as kP +
// "FamilyName".
const std::string kP = "form1.Page1.PersonalDetails.";

}  // namespace

// ---- the real forms ----

TEST(ValidateRealForms, BlankImm5257ReportsThePersonalDetailsWithLabels) {
    // This runs the whole chain on a shipped, blank form: load the PDF, run its own scripts,
    // collect missing fields, format errors and labels.
    bw::ValidationResult r = bw::acrobat_validate(formPath("imm5257e.pdf"), false);
    // These personal-details fields are required on the blank form, whether by static rules or by
    // scripts. The loop streams each name so that a failure shows which one.
    for (const char *p : {"Name.FamilyName", "DOBYear", "DOBMonth", "DOBDay", "Sex.Sex",
                          "Citizenship.Citizenship", "PlaceBirthCity"})
        EXPECT_TRUE(contains(r.missing, "form1.Page1.PersonalDetails." + std::string(p))) << p;
    EXPECT_TRUE(contains(r.missing, "form1.Page2.MaritalStatus.SectionA.Passport.PassportNum.PassportNum"));
    EXPECT_THAT(r.label("form1.Page1.PersonalDetails.Name.FamilyName"), StartsWith("Family name"));
    EXPECT_EQ(r.label("form1.Page2.MaritalStatus.SectionA.Passport.PassportNum.PassportNum"), "Passport number");
    EXPECT_THAT(r.format_err, IsEmpty());
    // missing comes back sorted, which is why other tests can compare it with ElementsAre in
    // alphabetical order.
    EXPECT_TRUE(std::is_sorted(r.missing.begin(), r.missing.end()));
    // Every section of the form's validation object runs to its end.
    EXPECT_THAT(r.incomplete_sections, IsEmpty());
    // The report groups problems under a heading per section and lists labels, not raw paths. With
    // no incomplete sections, the note asking the user to check again in the viewer must not
    // appear.
    std::string report = bw::acrobat_report(r, false);
    EXPECT_THAT(report, HasSubstr("- Personal Details -\nThe following field(s) are required and must be completed:\n"));
    EXPECT_THAT(report, HasSubstr("Family name (as shown on your passport or travel document)"));
    EXPECT_THAT(report, Not(HasSubstr("Adobe Reader")));
}

// The PDF is loaded once for the whole suite. Its template and datasets are kept as heap strings
// behind static pointers from SetUpTestSuite until TearDownTestSuite, so each test only re-runs
// validation on edited data.
class FilledImm5257 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bw::LoadedForm f = bw::load_form(formPath("imm5257e.pdf"));
        // template_ is dereferenced here, so the load is expected to have produced a template for
        // this form.
        tpl_ = new std::string(*f.template_);
        data_ = new std::string(f.datasets);
    }
    static void TearDownTestSuite() {
        delete tpl_;
        delete data_;
    }
    // The order of this list matters: tests change entries by index, with [2] for Sex, [4] for
    // DOBMonth and [5] for DOBDay, and ADateThatCannotExist relies on it.
    static std::vector<std::pair<std::string, std::string>> personal() {
        const std::string pd = "form1.Page1.PersonalDetails.";
        const std::string pp = "form1.Page2.MaritalStatus.SectionA.Passport.";
        return {{pd + "Name.FamilyName", "WANG"},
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
    }
    // Each run applies its values to a fresh copy of the blank datasets, so runs do not leak
    // answers into each other.
    static bw::ValidationResult run(std::vector<std::pair<std::string, std::string>> values) {
        return bw::validate_packets(*tpl_, withValues(*data_, values));
    }
    // tpl_ and data_ are null outside the suite's lifetime; only code inside this fixture's tests
    // may dereference them.
    static std::string *tpl_, *data_;
};
std::string *FilledImm5257::tpl_ = nullptr;
std::string *FilledImm5257::data_ = nullptr;

// After the personal answers are filled in, none of them is reported. A field on a later page
// stays missing, which proves the check did not simply pass everything.
TEST_F(FilledImm5257, FilledPersonalDetailsLeaveTheMissingList) {
    bw::ValidationResult r = run(personal());
    for (const auto &[path, value] : personal()) EXPECT_FALSE(contains(r.missing, path)) << path;
    EXPECT_THAT(r.format_err, IsEmpty());
    EXPECT_THAT(r.incomplete_sections, IsEmpty());
    EXPECT_TRUE(contains(r.missing, "form1.Page3.DetailsOfVisit.PurposeRow1.PurposeOfVisit.PurposeOfVisit"));
}

// An e-mail without an @ is rejected by the form's own script check and reported as a format
// error, not as missing. The report then contains the format heading.
TEST_F(FilledImm5257, ValuesTheFormsChecksRejectAreFormatErrors) {
    auto values = personal();
    values.emplace_back("form1.Page2.ContactInformation.contact.FaxEmail.Email", "lei.wang.example.com");
    bw::ValidationResult r = run(values);
    EXPECT_TRUE(contains(r.format_err, "form1.Page2.ContactInformation.contact.FaxEmail.Email"));
    EXPECT_THAT(bw::acrobat_report(r, false),
                HasSubstr("The format you entered in the following field(s) is incorrect:"));

    // values.back() is the e-mail entry added above; giving it a valid address clears the format
    // error on the same data.
    values.back().second = "lei.wang@example.com";
    EXPECT_FALSE(contains(run(values).format_err, "form1.Page2.ContactInformation.contact.FaxEmail.Email"));
}

// Month 02 with day 31 is a date that cannot exist. Only the day is expected as a format error,
// and no section may fail while it is being checked.
TEST_F(FilledImm5257, ADateThatCannotExist) {
    auto values = personal();
    values[4].second = "02";
    values[5].second = "31";
    bw::ValidationResult r = run(values);
    EXPECT_THAT(r.format_err, ElementsAre("form1.Page1.PersonalDetails.DOBDay"));  // 31 February
    EXPECT_THAT(r.incomplete_sections, IsEmpty());
}

// Here the answers go through the real fill path, which writes a PDF. The file is placed in the
// temp directory under a name with the process id, so parallel runs do not collide.
TEST_F(FilledImm5257, FilledThroughTheFillLeaveTheMissingList) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto &[path, value] : personal()) fields[path] = value;
    const std::string out =
        (std::filesystem::temp_directory_path() / ("bw_validate_fill_" + std::to_string(getpid()) + ".pdf")).string();
    // The fill's own stderr output is captured and thrown away so that it does not clutter the
    // test log.
    testing::internal::CaptureStderr();
    bw::fill_data(formPath("imm5257e.pdf"), out, {{"fields", fields}});
    testing::internal::GetCapturedStderr();
    bw::ValidationResult r = bw::acrobat_validate(out, false);
    // The file is removed before the assertions run, so a failing expectation does not leave it
    // behind.
    std::filesystem::remove(out);
    for (const auto &[path, value] : personal()) EXPECT_FALSE(contains(r.missing, path)) << path;
    EXPECT_THAT(r.format_err, IsEmpty());
    EXPECT_TRUE(contains(r.missing, "form1.Page3.DetailsOfVisit.PurposeRow1.PurposeOfVisit.PurposeOfVisit"));
}

// Every problem the check reports names a question of the schema, blank or filled; the consent
// answered at its schema path is no longer missing.
TEST_F(FilledImm5257, ProblemsNameQuestionsOfTheSchema) {
    // The schema's paths are the set of questions a user can answer. Every missing or format path,
    // blank or filled, must be one of them.
    std::set<std::string> questions;
    for (const auto &s : bw::schema(formPath("imm5257e.pdf"))) questions.insert(s.path);
    const std::string consent = "form1.Page3.Signature.Consent0.Choice";
    ASSERT_TRUE(questions.count(consent));
    auto values = personal();
    // Choice[1] is the second Choice element under BackgroundInfo, resolved by withValues' sibling
    // counting.
    values.emplace_back("form1.Page3.BackgroundInfo.Choice[1]", "Y");
    // The loop runs once with no values (the blank form) and once with the filled values, and
    // checks the same rules on both.
    for (const auto &filled : {std::vector<std::pair<std::string, std::string>>{}, values}) {
        bw::ValidationResult r = run(filled);
        EXPECT_FALSE(r.missing.empty());
        for (const auto &p : r.missing) EXPECT_TRUE(questions.count(p)) << p;
        for (const auto &p : r.format_err) EXPECT_TRUE(questions.count(p)) << p;
    }
    // The consent is still reported before it is answered, so the later EXPECT_FALSE shows that
    // answering it at exactly its schema path clears it.
    EXPECT_TRUE(contains(run(values).missing, consent));
    values.emplace_back(consent, "Y");
    EXPECT_FALSE(contains(run(values).missing, consent));
}

// The form's scripts are compiled once per process and read back afterwards: the answers are the
// same, in a child and in this process, the first time and the next.
TEST_F(FilledImm5257, CompiledScriptsGiveTheSameAnswers) {
    auto values = personal();
    values.emplace_back("form1.Page3.BackgroundInfo.Choice[1]", "Y");
    const std::string data = withValues(*data_, values);
    std::vector<std::vector<std::string>> answers;
    // answers[0] comes from the first isolated run; every other mode is compared against it.
    for (bool isolate : {true, true, false, false}) {
        bw::ValidationOptions options;
        options.isolate = isolate;
        answers.push_back(bw::validate_packets(*tpl_, data, options).missing);
    }
    EXPECT_FALSE(answers[0].empty());
    for (const auto &a : answers) EXPECT_EQ(a, answers[0]);
}

// A value outside the drop-down's three choices is treated as an unanswered question and reported
// missing, not as a format error.
TEST_F(FilledImm5257, AnImpossibleChoiceIsReportedMissing) {
    auto values = personal();
    values[2].second = "Robot";  // Sex has three choices
    EXPECT_TRUE(contains(run(values).missing, "form1.Page1.PersonalDetails.Sex.Sex"));
}

// A second shipped form. Its scripts must run with no stderr output, end with no incomplete
// section, and still find missing fields.
TEST(ValidateRealForms, Imm1295RunsItsScripts) {
    testing::internal::CaptureStderr();
    bw::ValidationResult r = bw::acrobat_validate(formPath("imm1295e.pdf"), false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(r.missing, Not(IsEmpty()));
    EXPECT_THAT(r.incomplete_sections, IsEmpty()) << ::testing::PrintToString(r.incomplete_sections);
    EXPECT_FALSE(bw::acrobat_report(r, false).empty());
}

// Setting BRAMWICK_DUMP_JS makes the run write the assembled script to that path and log one line
// ending with the path. The checks look for the resolver, a node registration, the wrapped
// validateForm object and the color override.
TEST(ValidateRealForms, DumpWritesTheAssembledScripts) {
    std::string path = (std::filesystem::temp_directory_path() / "bw_validate_dump_test.js").string();
    setenv("BRAMWICK_DUMP_JS", path.c_str(), 1);
    testing::internal::CaptureStderr();
    bw::ValidationResult r = bw::acrobat_validate(formPath("imm5257e.pdf"), false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("[dump] 已写出组装 JS → " + path + "\n"));
    std::ifstream in(path);
    std::string js((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(js, AllOf(HasSubstr("function __resolve"), HasSubstr("__mk(\"Page1.PersonalDetails.Name.FamilyName\""),
                          HasSubstr("var validateForm = (function(){"), HasSubstr("color.markIncorrect ="),
                          HasSubstr("'SEC '")));
    std::filesystem::remove(path);

    // A path in a directory that does not exist must make the whole run throw bw::Error. The
    // variable is then unset so that later tests in the process do not dump.
    setenv("BRAMWICK_DUMP_JS", "/nonexistent-dir/x/dump.js", 1);
    EXPECT_THROW(bw::acrobat_validate(formPath("imm5257e.pdf"), false), bw::Error);
    unsetenv("BRAMWICK_DUMP_JS");
}

// ---- the run on small forms ----

TEST(ValidateRun, StaticRequirementsLabelsAndValues) {
    // Only the static nullTest rules apply here, since the form has no scripts. Email is optional
    // and Married is not marked required, so three paths remain, listed alphabetically.
    const std::string t = personalTemplate();
    bw::ValidationResult blank = bw::validate_packets(t, personalData(""));
    EXPECT_THAT(blank.missing, ElementsAre(kP + "DOBMonth", kP + "FamilyName", kP + "Sex"));
    EXPECT_EQ(blank.label(kP + "FamilyName"), "Family name");
    // "* Family name" loses its leading "* ". The weak caption "MM" is replaced by a label built
    // from the field name. A path with no label comes back unchanged.
    EXPECT_EQ(blank.label(kP + "DOBMonth"), "DOB Month");  // weak caption "MM": the humanised name
    EXPECT_EQ(blank.label("form1.Nope"), "form1.Nope");
    EXPECT_TRUE(blank.full_confidence());

    // "F" is a saved value of the drop-down. "07" and "7" are both accepted by the static check,
    // since no script checks the month format here.
    bw::ValidationResult filled = bw::validate_packets(t, personalData("Wang", "", "", "07", "F"));
    EXPECT_THAT(filled.missing, IsEmpty());
    // A display label counts as well as a saved value; anything else is an impossible choice.
    EXPECT_THAT(bw::validate_packets(t, personalData("Wang", "", "", "7", "Male")).missing, IsEmpty());
    EXPECT_THAT(bw::validate_packets(t, personalData("Wang", "", "", "7", "X")).missing, ElementsAre(kP + "Sex"));
}

// Each function stands for one kind of script behaviour. Married is made required through both of
// its buttons, reached by partial SOM paths with and without an index. Email gets a format check
// that sets globFirstField. FamilyName is locked through util. The month is read through the Page1
// alias.
TEST(ValidateRun, ScriptsSeeTheValuesAndMarkFields) {
    // The form's own scripts: a yes/no question made required through its buttons, a format
    // check, a field made read-only, and the month as the scripts see it.
    const std::string scripts =
        script("color", "function markRequired(o) { o.mandatory = 'error'; }\n"
                        "function markIncorrect(o) {}\nfunction SetColor(o) { throw 'colour'; }\n") +
        script("util", "function enableField(p, b) { xfa.resolveNode(p).rawValue = null; }\n") +
        validateFormScript(
            "validateMarried(); validateMail() ; validateLocked(); validateMonth();",
            "function validateMarried() { color.markRequired(xfa.resolveNode('PersonalDetails.Married.Yes'));\n"
            "  color.markRequired(xfa.resolveNode('Page1.PersonalDetails.Married[0].No')); }\n"
            "function validateMail() { var e = xfa.resolveNode('Email');\n"
            "  if (!e.isNull && e.rawValue.indexOf('@') < 0) { color.markIncorrect(e); globFirstField.value = e.somExpression; }\n"
            "  SetColor(e); }\n"
            "function validateLocked() { util.enableField('Page1.PersonalDetails.FamilyName', false); }\n"
            "function validateMonth() { var m = Page1.PersonalDetails.DOBMonth;\n"
            "  if (m.rawValue !== null && m.rawValue !== '7') color.markIncorrect(m);\n"
            "  if (xfa.resolveNode('No.Such.Field').rawValue !== null) throw new Error('placeholder'); }\n");
    const std::string t = personalTemplate(scripts);

    // The e-mail has no @ and Married is blank. The form's SetColor throws, yet
    // incomplete_sections stays empty.
    bw::ValidationResult r = bw::validate_packets(t, personalData("", "nobody.example.com", "", "07", "F"));
    // Reported once under the question; the family name is read-only, so not missing.
    EXPECT_THAT(r.missing, ElementsAre(kP + "Married"));
    EXPECT_EQ(r.label(kP + "Married"), "Are you married?");
    EXPECT_THAT(r.format_err, ElementsAre(kP + "Email"));
    EXPECT_THAT(r.incomplete_sections, IsEmpty());
    // A path that resolves to nothing is recorded in unresolved. Its rawValue reads as null, since
    // the throw after it is not reached and no section is reported.
    EXPECT_THAT(r.unresolved, Contains("No.Such.Field"));

    // "1" answers the Married group, the e-mail has an @, and month "7" passes validateMonth, so
    // every list is empty.
    bw::ValidationResult ok = bw::validate_packets(t, personalData("", "a@b.cn", "1", "7", "F"));
    EXPECT_THAT(ok.missing, IsEmpty());
    EXPECT_THAT(ok.format_err, IsEmpty());
    EXPECT_THAT(ok.warnings, IsEmpty());

    // A field only coloured incorrect (the form does not point at it) turns red in the viewer,
    // and the Validate button still passes.
    bw::ValidationResult red = bw::validate_packets(t, personalData("", "a@b.cn", "1", "13", "F"));
    EXPECT_THAT(red.warnings, ElementsAre(kP + "DOBMonth"));
    EXPECT_THAT(red.format_err, IsEmpty());
    EXPECT_THAT(red.missing, IsEmpty());
}

// validateA is called twice but must be reported once. The undefined validateGone and the throwing
// helper add no entries. Each entry has the form "name: ErrorName: message".
TEST(ValidateRun, ThrowingSectionsAndScripts) {
    const std::string sections = validateFormScript(
        "validateA(); validateB(); validateA(); validateGone(); helper();",
        "function validateA() { throw new TypeError('no such thing'); }\n"
        "function validateB() { Page1.PersonalDetails.Email.mandatory = 'error'; }\n"
        "function helper() { throw 1; }\n");
    bw::ValidationResult r = bw::validate_packets(personalTemplate(sections), personalData("Wang", "", "", "1", "F"));
    EXPECT_THAT(r.incomplete_sections, ElementsAre("validateA: TypeError: no such thing"));
    EXPECT_FALSE(r.full_confidence());
    // Email became required only inside validateB, so its appearance here proves that the run went
    // on past validateA's throw.
    EXPECT_THAT(r.missing, ElementsAre(kP + "Email"));  // validateB still ran
    EXPECT_THAT(bw::acrobat_report(r, false),
                testing::EndsWith("\n\nNote: part of this form could not be fully checked by this tool; "
                                  "please also run Validate in Adobe Reader."));

    // Scripts that do not load leave the check incomplete: it never reads as a pass.
    const std::string broken = script("val", "function check() {}\nthrow new Error('boom');\n") +
                               script("syntax", "function (( {") + script("bad-name", "function ok() {}") +
                               validateFormScript("validateB();", "function validateB() { Page1.PersonalDetails.Email.mandatory = 'error'; }");
    testing::internal::CaptureStderr();
    bw::ValidationResult w = bw::validate_packets(personalTemplate(broken), personalData("Wang", "", "", "1", "F"));
    // The engine prints nothing: the reason travels in the result.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(w.full_confidence());
    EXPECT_THAT(w.incomplete_sections, ElementsAre(StartsWith("[libs] ")));
}

// Without a validateForm object no sections run. Only the static rules apply, and the result stays
// at full confidence.
TEST(ValidateRun, NoValidateFormRunsNoSections) {
    const std::string t = personalTemplate(script("notes", "var x = 1; // no functions here"));
    bw::ValidationResult r = bw::validate_packets(t, personalData("Wang", "", "", "1", "F"));
    EXPECT_TRUE(r.full_confidence());
    EXPECT_THAT(r.missing, IsEmpty());
}

// The passport country decides which country-specific required fields stay required. With the
// first value neither does; each of the other two keeps exactly one.
TEST(ValidateRun, PassportCountryFilter) {
    const std::string t = templateOf(
        "<subform name=\"Page2\"><subform name=\"Passport\">" + field("CountryofIssue", "Country of issue", false) +
        field("TaiwanPIN", "Taiwan PIN", true) + field("IsraelPassportIndicator", "Israel passport", true) +
        "</subform></subform>");
    // The country value is nested twice in the data, while both required fields sit directly under
    // Passport.
    auto data = [](const std::string &country) {
        return datasetsOf("<Page2><Passport><CountryofIssue><CountryofIssue>" + country +
                          "</CountryofIssue></CountryofIssue><TaiwanPIN/><IsraelPassportIndicator/></Passport></Page2>");
    };
    // The data path ends with Passport.CountryofIssue.CountryofIssue; the template field sits one level up.
    EXPECT_THAT(bw::validate_packets(t, data("202")).missing, IsEmpty());
    EXPECT_THAT(bw::validate_packets(t, data("203")).missing, ElementsAre("form1.Page2.Passport.TaiwanPIN"));
    EXPECT_THAT(bw::validate_packets(t, data("206")).missing, ElementsAre("form1.Page2.Passport.IsraelPassportIndicator"));
}

// A 300 ms limit ends both a loop inside a section, where the inner catch cannot stop the timeout,
// and a loop that runs while a script object loads. Both raise bw::Error starting with "script
// timeout:".
TEST(ValidateRun, TimeGuardEndsScriptsThatNeverFinish) {
    bw::ValidationOptions fast;
    fast.time_limit = std::chrono::milliseconds(300);
    for (const std::string &scripts :
         {validateFormScript("validateLoop();", "function validateLoop() { for (;;) { try { for (;;) {} } catch (e) {} } }"),
          script("lib", "function f() {}\nwhile (true) {}\n")}) {
        try {
            bw::validate_packets(personalTemplate(scripts), personalData("Wang"), fast);
            ADD_FAILURE() << "no timeout";
        } catch (const bw::Error &e) {
            EXPECT_THAT(e.what(), StartsWith("script timeout:"));
        }
    }
    // The default limit stays at 20 s; the process test below relies on the script process still
    // running well inside it.
    EXPECT_EQ(bw::ValidationOptions{}.time_limit, std::chrono::seconds(20));
}

#ifdef __linux__
// The process running a form's scripts ends with the process that asked for the check: a quit
// (or a crash) mid-check leaves no script process behind.
TEST(ValidateRun, TheScriptProcessDiesWithItsCaller) {
    // The forked caller runs a script that never finishes, under the default limit. The parent
    // finds the caller's script process, kills the caller with SIGKILL, and then checks that the
    // script process ends as well.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        try {
            bw::validate_packets(personalTemplate(validateFormScript("validateLoop();", "function validateLoop() { for (;;) {} }")),
                                 personalData("Wang"));
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(ready[0]);
    // The script process is the caller's child.
    auto childOf = [](pid_t parent) {
        // The children file lists child process ids separated by spaces. Only the first is read,
        // and 0 means none yet or no readable file.
        std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        pid_t child = 0;
        in >> child;
        return child;
    };
    pid_t scripts = 0;
    // Polls for up to 200 × 10 ms, about 2 s, for the caller to start its script process.
    for (int i = 0; i < 200 && scripts == 0; ++i) {
        scripts = childOf(caller);
        if (scripts == 0) ::usleep(10000);
    }
    ASSERT_GT(scripts, 0);
    ::kill(caller, SIGKILL);
    int status = 0;
    ::waitpid(caller, &status, 0);
    // Well before the 20 s time limit, the script process is gone (or a zombie of init).
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(scripts) + "/stat");
        std::string pid, name, state;
        // stat begins with the pid, the name in parentheses and the state letter. An unreadable
        // file, or a state of Z or X, counts as gone.
        gone = !(stat >> pid >> name >> state) || state == "Z" || state == "X";
        if (!gone) ::usleep(10000);
    }
    EXPECT_TRUE(gone);
    // A script process that survived is killed, so that a failed run does not leave it spinning
    // for the rest of the suite.
    if (!gone) ::kill(scripts, SIGKILL);
}
#endif

// Hostile form scripts: a built-in that never returns and an allocation loop end with a clear
// error within the time limit plus two seconds, and the caller's process keeps its memory.
TEST(ValidateRun, NativeLoopsAndMemoryHogsEndInTime) {
    using std::chrono::milliseconds;
    // Each case pairs a script with the expected error prefix and its own time limit. A null error
    // means any bw::Error is accepted.
    struct Case {
        const char *name;
        std::string scripts;
        const char *error;
        milliseconds limit;
    } cases[] = {
        {"endless built-in", validateFormScript("validateJoin();",
                                                "function validateJoin() { Array.prototype.join.call({length: Math.pow(2, 40)}, ''); }"),
         "script timeout:", milliseconds(1000)},
        {"allocation loop", validateFormScript("validateGrow();",
                                               "function validateGrow() { var a = []; for (;;) a.push(new Array(1e6).fill(1)); }"),
         // a time limit the cap is reached well before, however busy the machine
         "the form's scripts need more than 512 MiB", milliseconds(30000)},
        {"allocation loop that swallows the failure",
         validateFormScript("validateGrow();",
                            "function validateGrow() { var a = []; for (;;) { try { a.push(new Array(1e6).fill(1)); } catch (e) {} } }"),
         nullptr, milliseconds(1000)},  // out of memory, then the time limit: either error will do
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bw::ValidationOptions options;
        options.time_limit = c.limit;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            bw::validate_packets(personalTemplate(c.scripts), personalData("Wang"), options);
            ADD_FAILURE() << "no error";
        } catch (const bw::Error &e) {
            if (c.error) {
                EXPECT_THAT(e.what(), StartsWith(c.error));
            }
        }
        // Every case must end within its time limit plus two seconds, however it fails; that
        // bounds both the timeout and the memory-cap paths.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, options.time_limit + std::chrono::seconds(2));
    }
}

// The check's own result cannot be reached from the form's scripts: replacing the serialiser or
// rebinding the host's lists leaves the verdict as it is; a flood of output is cut, not carried.
TEST(ValidateRun, TheFormsScriptsCannotForgeTheResult) {
    // The forging script replaces JSON.stringify, tries to rebind or empty the host's internal
    // lists and globFirstField, and prints 300000 lines. The expected result is still exactly the
    // blank family name, at full confidence.
    const std::string forging = validateFormScript(
        "validateForge();",
        "function validateForge() {\n"
        "  JSON.stringify = function () { return '{}'; };\n"
        "  try { __blocked = []; } catch (e) {}\n"
        "  try { __reg = {}; } catch (e) {}\n"
        "  try { __order.length = 0; } catch (e) {}\n"
        "  try { delete __reg['Page1.PersonalDetails.FamilyName']; } catch (e) {}\n"
        "  try { globFirstField = { value: '' }; } catch (e) {}\n"
        "  for (var i = 0; i < 300000; i++) console.println('flood ' + i);\n"
        "}\n");
    bw::ValidationResult r = bw::validate_packets(personalTemplate(forging), personalData("", "", "", "7", "F"));
    EXPECT_THAT(r.missing, ElementsAre(kP + "FamilyName"));
    EXPECT_TRUE(r.full_confidence());
}

TEST(ValidateRun, MalformedInputFailsCleanly) {
    // A template cut off mid-tag fails to parse and throws bw::Error instead of returning a
    // result.
    EXPECT_THROW(bw::validate_packets("<template><subform", personalData("x")), bw::Error);
    try {
        // A datasets packet with no data element must fail with exactly the message "no data".
        bw::validate_packets(personalTemplate(), "<xfa:datasets xmlns:xfa=\"x\"><other/></xfa:datasets>");
        ADD_FAILURE();
    } catch (const bw::Error &e) {
        EXPECT_STREQ(e.what(), "no data");
    }
    // Names that are not JavaScript identifiers, quotes and backslashes in names and values,
    // a node named like a host global, properties shadowed by children: no crash, a result.
    const std::string odd = templateOf(
        "<subform name=\"class\"><field name='a\"b\\c'><validate nullTest=\"error\"/></field>"
        "<field name=\"name\"/><field name=\"parent\"/></subform>"
        "<subform name=\"xfa\"><field name=\"F\"><validate nullTest=\"error\"/></field></subform>"
        "<subform name=\"9lives\"/><exclGroup name=\"G\"/>",
        script("x", "function f() { return xfa.resolveNode(null).somExpression + Page1; }"));
    // The data gives xfa.F a value made of a quote, a backslash, a tab and a newline, so F is
    // answered. Only the required field with the odd name is missing, and it is reported under its
    // literal name.
    bw::ValidationResult r = bw::validate_packets(
        odd, datasetsOf("<xfa><F>\"\\\t\nline</F></xfa>"));
    EXPECT_THAT(r.missing, ElementsAre("form1.class.a\"b\\c"));
    EXPECT_TRUE(r.full_confidence());
}

// Unbounded recursion in a section ends as a RangeError recorded against that section alone, not
// as a crash.
TEST(ValidateRun, RunawayRecursionAndDeepDataDoNotCrash) {
    const std::string t = personalTemplate(
        validateFormScript("validateDeep();", "function validateDeep() { (function r() { r(); })(); }"));
    bw::ValidationResult r = bw::validate_packets(t, personalData("Wang", "", "", "1", "F"));
    ASSERT_EQ(r.incomplete_sections.size(), 1u);
    EXPECT_THAT(r.incomplete_sections[0], StartsWith("validateDeep: RangeError"));

    std::string deep;
    // 20000 nested elements of data must be processed without throwing, even though no template
    // field matches them.
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < 20000; ++i) deep += "</a>";
    EXPECT_NO_THROW(bw::validate_packets(personalTemplate(), datasetsOf(deep)));
}

TEST(ValidateRun, PdfWithoutTemplateOrFile) {
    // A missing file must raise bw::Error, not crash or return an empty pass.
    EXPECT_THROW(bw::acrobat_validate("/nonexistent.pdf", false), bw::Error);
}

// The forms' own conditions, one answer changed at a time: validation_table_test.cpp.

// ---- the dom script ----

TEST(ScriptHost, DomScriptAliasesTopLevelNodesAndValuesAreEscaped) {
    // Builds a TemplateNode with presence fixed to "visible", so that each entry below differs
    // only in the fields under test.
    const auto node = [](const char *path, const char *cls, const char *mandatory, const char *ui, const char *label,
                         const char *access, const char *data) {
        bw::TemplateNode n;
        n.path = path;
        n.className = cls;
        n.mandatory = mandatory;
        n.presence = "visible";
        n.uiKind = ui;
        n.label = label;
        n.access = access;
        n.dataPath = data;
        return n;
    };
    // Page1 is listed twice, yet the script must declare its top-level alias only once.
    std::vector<bw::TemplateNode> nodes = {node("Page1", "subform", "disabled", "", "", "", ""),
                                           node("Page1.F", "field", "error", "textEdit", "F", "readOnly", "form1.F"),
                                           node("Page1", "subform", "disabled", "", "", "", "")};
    std::string dom = bw::buildDomScript(nodes);
    // The expected __mk call lists the path, mandatory, presence, access, class, ui kind and data
    // path in that order, every one as a quoted string literal.
    EXPECT_THAT(dom, HasSubstr("__mk(\"Page1.F\",\"\",\"error\",\"visible\",\"readOnly\",\"field\","
                               "\"textEdit\",\"form1.F\",\"\");\n"));
    EXPECT_THAT(dom, StartsWith("(function(){\n"));
    size_t first = dom.find("var Page1=");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(dom.find("var Page1=", first + 1), std::string::npos);  // one alias line
    // The values come apart from the nodes (the nodes' compile is kept per form).
    EXPECT_EQ(bw::buildValuesScript({"", "a\"b\\c\td\ne\rf", ""}), "__values([\"\",\"a\\\"b\\\\c\\td\\nef\",\"\"]);\n");
}

// ---- the report ----

TEST(ValidateReport, Texts) {
    // An empty result gives the pass sentence. An incomplete section adds the note even to a pass,
    // so a partial check never reads as a clean pass.
    bw::ValidationResult r;
    EXPECT_EQ(bw::acrobat_report(r, false),
              "Validation passed: all required fields are complete and correctly formatted.");
    r.incomplete_sections = {"validateX: boom"};
    EXPECT_EQ(bw::acrobat_report(r, false),
              "Validation passed: all required fields are complete and correctly formatted.\n\n"
              "Note: part of this form could not be fully checked by this tool; please also run Validate in "
              "Adobe Reader.");

    // Headings come from the path's section segment: PersonalDetails becomes "Personal Details",
    // DetailsOfVisit becomes "Details of Visit", COR becomes "C O R", and form1.X has none and
    // becomes "-  -". A label is used where one is known, otherwise the raw path.
    bw::ValidationResult m;
    m.missing = {"form1.Page1.PersonalDetails.A", "form1.Page1.PersonalDetails.B", "form1.Page3.DetailsOfVisit.C",
                 "form1.X"};
    m.format_err = {"form1.Page2.COR.D"};
    m.labels = {{"form1.Page1.PersonalDetails.A", "Family name"}};
    EXPECT_EQ(bw::acrobat_report(m, false),
              "- Personal Details -\nThe following field(s) are required and must be completed:\n"
              "1. Family name\n2. form1.Page1.PersonalDetails.B\n\n"
              "- Details of Visit -\nThe following field(s) are required and must be completed:\n"
              "1. form1.Page3.DetailsOfVisit.C\n\n"
              "-  -\nThe following field(s) are required and must be completed:\n1. form1.X\n\n"
              "- C O R -\nThe format you entered in the following field(s) is incorrect:\n1. form1.Page2.COR.D");
}

// Twelve entries make two-digit numbering, so 1 to 9 are padded with a space. In the heading, the
// small words after the first word are lowercased: TheAndOrInToA becomes "The and or in to a".
TEST(ValidateReport, LineNumbersAlignToTheSectionsCount) {
    bw::ValidationResult r;
    for (int i = 0; i < 12; ++i) r.format_err.push_back("form1.P.TheAndOrInToA." + std::string(1, char('a' + i)));
    std::string report = bw::acrobat_report(r, false);
    EXPECT_THAT(report, StartsWith("- The and or in to a -\nThe format you entered in the following field(s) is "
                                   "incorrect:\n 1. form1.P.TheAndOrInToA.a\n 2."));
    EXPECT_THAT(report, HasSubstr("\n 9. form1.P.TheAndOrInToA.i\n10. form1.P.TheAndOrInToA.j\n"));
}
