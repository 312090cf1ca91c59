// The real forms from end to end: the mappings against the blank forms, a member's records
// filled into a form and read back from the PDF into an empty member, and PDFs that do not import.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <set>

#include "EngineClient/Bramwick.h"
#include "Forms/FillRow.h"
#include "Forms/FillWorkflow.h"
#include "Forms/FormCatalog.h"
#include "Forms/FormRecognition.h"
#include "Forms/FormValues.h"
#include "Forms/SchemaCache.h"
#include "Forms/WorkLocationList.h"
#include "Forms/ConceptValues.h"
#include "Import/MembersWords.h"
#include "Import/PDFImport.h"
#include "Import/ProfileMerge.h"
#include "Model/SampleData.h"

namespace {

// Concept keys that have no field on a form, and why: the other form's application keys; the
// employment status and the government-position answer, which both forms ask only inside the
// employment history; and "const.yes", which no question of either form may answer by itself.
const std::set<std::string> kCommonUnmapped = {"bg.currentlyEmployed", "bg.govPosition", "const.yes"};
// Application keys that only the IMM5257 mapping feeds: IMM1295 leaves all of them unmapped, and
// IMM5257 leaves every other "app." key unmapped.
const std::set<std::string> kVisitKeys = {"app.visaType",       "app.purpose",          "app.purposeOther",
                                          "app.visit.from",     "app.visit.to",         "app.funds",
                                          "app.contact.name",   "app.contact.relationship", "app.contact.address",
                                          "app.contact2.name",  "app.contact2.relationship", "app.contact2.address"};

// Every concept key that no field of the form feeds, gathered as the set of conceptKeys() minus
// the keys in form.fields.
std::set<std::string> unmappedKeys(const FormMapping &form) {
    std::set<std::string> mapped;
    for (const auto &[path, key] : form.fields) mapped.insert(key);
    std::set<std::string> out;
    for (const auto &k : conceptKeys())
        if (!mapped.count(k)) out.insert(k);
    return out;
}

TEST(FormMappings, EveryMappedPathIsAFieldOfTheBlankFormAndEveryKeyIsFed) {
    // The catalog's order is fixed: the test and the round-trip cases rely on IMM5257 coming
    // before IMM1295.
    ASSERT_EQ(formCatalog().size(), 2u);
    EXPECT_EQ(formCatalog()[0].id, "IMM5257");
    EXPECT_EQ(formCatalog()[1].id, "IMM1295");
    for (const FormMapping &form : formCatalog()) {
        std::set<std::string> dumped, schema;
        // The blank PDF is found by the file name of form.blank with ".pdf" added, under
        // BW_FORMS_DIR; a blank of "forms/imm5257e" reads BW_FORMS_DIR/imm5257e.pdf.
        for (const BWField &f : Bramwick::dump(std::string(BW_FORMS_DIR) + "/" +
                                               QFileInfo(QString::fromStdString(form.blank)).fileName().toStdString() +
                                               ".pdf"))
            dumped.insert(f.path);
        // The schema paths include instance indexes, so a mapped path must name the exact instance
        // of a repeated question.
        for (const auto &s : SchemaCache::lookup(form.id)) schema.insert(s.path);
        std::set<std::string> keysSeen;
        for (const auto &[path, key] : form.fields) {
            // Each mapped path must be a real field of the blank PDF and feed a known concept key.
            EXPECT_TRUE(dumped.count(path)) << form.id << " " << path;
            EXPECT_TRUE(isConceptKey(key)) << form.id << " " << key;
            EXPECT_NE(key, "const.yes");
            // A key may be fed by only one field of a form; a second field feeding the same key
            // fails here.
            EXPECT_TRUE(keysSeen.insert(key).second) << form.id << ": two fields feed " << key;
            // Every mapped path is a question of the form, instance index and all.
            EXPECT_TRUE(schema.count(path)) << form.id << " " << path;
        }
        // The unmapped keys expected: the three common ones, plus, for IMM5257, every "app." key
        // that is not a visit key, and for IMM1295, all the visit keys.
        std::set<std::string> expected = kCommonUnmapped;
        if (form.id == "IMM5257") {
            for (const auto &k : conceptKeys())
                if (k.rfind("app.", 0) == 0 && !kVisitKeys.count(k)) expected.insert(k);
        } else {
            expected.insert(kVisitKeys.begin(), kVisitKeys.end());
        }
        // The sets are compared whole, so a new concept key without a field, or a key newly
        // mapped, changes the result and fails.
        EXPECT_EQ(unmappedKeys(form), expected) << form.id;
    }
}

// A member with every kind of data the forms take, beyond the sample's.
ClientProfile fullProfile() {
    // Starts from the sample person and fills the records it leaves empty, so that each kind of
    // field the forms hold is exercised.
    ClientProfile p = demoProfile();
    p.aliasName = {"CHEUNG", "SAM"};
    p.nationalID = {"110101198506150011", "China", "2015-03-01", "2035-03-01"};
    p.usCard = {"A123456789", "2031-08-09"};
    p.residential = {"", "12B", "7", "Sanlitun Road", "Beijing", "Beijing", "100027", "China"};
    // With the residential address set apart from the mailing one, both are sent and read back
    // separately, as checked below.
    p.residentialSameAsMailing = false;
    p.background.livedOtherCountry = true;
    p.background.languageTestTaken = true;
    p.background.criminal = false;
    // Yes and no answers are mixed so the round trip is shown to keep both.
    p.background.military = true;
    p.background.medicalCondition = true;
    p.background.refusedVisa = true;
    p.background.previouslyApplied = true;
    p.background.refusalDetails = "2019 US visitor visa refused";
    p.background.tuberculosisContact = false;
    p.background.violentOrganisation = false;
    p.background.illTreatment = false;
    p.previousResidences = {{"022", "04", "2015-01-01", "2017-12-31", ""}};
    p.previousMarriage = {{"LIU", "MEI"}, "1986-01-02", "01", "2008-01-01", "2012-01-01"};
    p.phone = {"02", "86", "13800001111", ""};
    // A Canada/US number with dashes and an extension; it comes back with the three boxes joined
    // and without dashes.
    p.altPhone = {"01", "1", "604-555-1234", "12"};
    EmploymentEntry earlier;
    earlier.occupation = "Teacher";
    earlier.employer = "No. 2 Middle School";
    earlier.city = "Tianjin";
    earlier.country = "China";
    earlier.from = "2005-09";
    earlier.to = "2009-12";
    // The sample person already has one job, so this makes two rows, which the round trip must
    // keep in order.
    p.employment.push_back(earlier);
    return p;
}

// What the form shows for a value sent to it: a drop-down shows its option's label.
std::string shownValue(const std::string &sent, const std::vector<FillRow> &rows, const std::string &path) {
    // The row of the path with options is searched for the option whose value was sent, and its
    // label is returned; any other value is returned as sent.
    for (const auto &row : rows)
        if (row.path == path && row.options)
            for (const auto &o : *row.options)
                if (o.value == sent) return o.label;
    return sent;
}

// One round-trip case: the form's id, the function that builds its application, and two of the
// form's own field paths.
struct RoundTrip {
    const char *id;
    // A function pointer, so each test builds a fresh application.
    VisaApplication (*application)();
    const char *signatureDate;  // two of the form's own questions, which no record holds
    const char *consent;
};
// Lets googletest print a case by its form id.
void PrintTo(const RoundTrip &form, std::ostream *os) { *os << form.id; }

class FormRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FormRoundTrip, FilledRecordsComeBackFromThePdfIntoAnEmptyMember) {
    // The form must be in the catalog for the rest of the test to run.
    const FormMapping *form = catalogForm(GetParam().id);
    ASSERT_TRUE(form);
    const ClientProfile profile = fullProfile();
    const VisaApplication application = GetParam().application();
    // One of the form's own fields, typed on the fill screen.
    const std::string ownPath = GetParam().signatureDate;
    const std::map<std::string, std::string> local = {{ownPath, "2026-12-01"}};

    // The filled PDF is written to source; target stands for an empty member's folder that
    // receives the import.
    QTemporaryDir source, target;
    const FillResult filled = fillAndCheck(*form, profile, application, source.path(), local);
    ASSERT_TRUE(filled.outcome) << filled.errorText;

    // The empty member already holds one own value the PDF leaves empty: it must stay.
    saveFormValues(target.path(), form->id, {{GetParam().consent, "kept"}});
    // The import reads the filled PDF into target, writing the member's values file there.
    const PdfImportResult imported = importFilledPdf(target.path(), filled.outcome->output);
    ASSERT_TRUE(imported.records) << imported.errorText;
    EXPECT_EQ(imported.formId, form->id);
    // Both forms are read back as visit kind, even IMM1295 filled from the work application.
    EXPECT_EQ(imported.records->application.kind, ApplicationKind::visit);

    // The rows and the values sent to the PDF engine are rebuilt exactly as the fill built them,
    // so the test knows what each field shows.
    const auto rows = buildFillRows(*form, SchemaCache::lookup(form->id), profile, application, local);
    const auto sent = engineFillData(*form, profile, application, local, rows, workLocationList());
    // Both sides are compared as concept values, flattened by the same function, before and after
    // the round trip.
    const ConceptMap before = conceptValues(profile, application);
    const ConceptMap after = conceptValues(imported.records->profile, imported.records->application);
    int compared = 0;
    // A mapped key the member left empty must come back empty; any other must have been sent and
    // come back as the form shows it, which for a drop-down is its option's label. at() throws if
    // a key is missing from either map, which fails the test.
    for (const auto &[path, key] : form->fields) {
        if (before.at(key).empty()) {
            EXPECT_EQ(after.at(key), "") << key;
            continue;
        }
        ASSERT_TRUE(sent.count(path)) << path;
        EXPECT_EQ(after.at(key), shownValue(sent.at(path), rows, path)) << form->id << " " << path << " (" << key << ")";
        ++compared;
    }
    // At least 61 filled fields must have been compared, so the loop cannot pass on near-empty
    // records.
    EXPECT_GT(compared, 60);

    // Records, not only concepts: names, dates, documents, addresses and answers.
    const ClientProfile &back = imported.records->profile;
    // Record-level checks follow: the concept comparison above cannot see rows, dates or documents
    // as whole records.
    EXPECT_EQ(back.name, profile.name);
    EXPECT_EQ(back.aliasName, profile.aliasName);
    EXPECT_EQ(back.dob, profile.dob);
    EXPECT_EQ(back.uci, profile.uci);
    EXPECT_EQ(back.passport.number, profile.passport.number);
    EXPECT_EQ(back.passport.expires, profile.passport.expires);
    EXPECT_EQ(back.nationalID.number, profile.nationalID.number);
    EXPECT_EQ(back.usCard, profile.usCard);
    EXPECT_EQ(back.mailing.street, profile.mailing.street);
    EXPECT_EQ(back.mailing.postalCode, profile.mailing.postalCode);
    EXPECT_EQ(back.residential.apt, profile.residential.apt);
    EXPECT_EQ(back.residentialSameAsMailing, false);
    EXPECT_EQ(back.dateOfMarriage, profile.dateOfMarriage);
    EXPECT_EQ(back.spouseName, profile.spouseName);
    // Both jobs come back in their order: the sample's first, then the one added by fullProfile.
    ASSERT_EQ(back.employment.size(), 2u);
    EXPECT_EQ(back.employment[0].employer, profile.employment[0].employer);
    EXPECT_EQ(back.employment[0].from, profile.employment[0].from);
    EXPECT_EQ(back.employment[1].employer, profile.employment[1].employer);
    EXPECT_EQ(back.employment[1].to, profile.employment[1].to);
    ASSERT_EQ(back.previousResidences.size(), 1u);
    EXPECT_EQ(back.previousResidences[0].from, profile.previousResidences[0].from);
    EXPECT_EQ(back.previousMarriage.name, profile.previousMarriage.name);
    EXPECT_EQ(back.previousMarriage.dob, profile.previousMarriage.dob);
    EXPECT_EQ(back.previousMarriage.to, profile.previousMarriage.to);
    EXPECT_EQ(back.phone.number, profile.phone.number);
    EXPECT_EQ(back.altPhone.number, "6045551234");  // the three Canada/US boxes joined
    EXPECT_EQ(back.altPhone.countryCode, "1");
    EXPECT_EQ(back.altPhone.ext, "12");
    EXPECT_EQ(back.background.refusalDetails, profile.background.refusalDetails);
    ASSERT_EQ(back.education.size(), 1u);
    EXPECT_EQ(back.education[0].school, profile.education[0].school);
    EXPECT_EQ(back.education[0].to, profile.education[0].to);
    EXPECT_EQ(back.background.usedOtherName, true);  // the alias name makes it yes
    // These answers come back as yes from the records the member holds, not from an answer set in
    // fullProfile.
    EXPECT_EQ(back.background.hasNationalID, true);
    EXPECT_EQ(back.background.military, true);
    EXPECT_EQ(back.background.medicalCondition, true);
    EXPECT_EQ(back.background.refusedVisa, true);
    EXPECT_EQ(back.background.criminal, false);
    EXPECT_EQ(back.background.illTreatment, false);
    EXPECT_EQ(back.background.overstayed, false);
    const VisaApplication &app = imported.records->application;
    // Each form carries its own part of the application: visit dates, funds and contact for
    // IMM5257, the employer, place and LMIA for IMM1295.
    if (form->id == "IMM5257") {
        EXPECT_EQ(app.visitFrom, application.visitFrom);
        EXPECT_EQ(app.funds, application.funds);
        EXPECT_EQ(app.contactAddress, application.contactAddress);
    } else {
        EXPECT_EQ(app.employerName, application.employerName);
        EXPECT_EQ(app.workCity, application.workCity);
        EXPECT_EQ(app.workTo, application.workTo);
        EXPECT_EQ(app.lmia, application.lmia);
    }

    // The form's own values went into the member's values file; the stored one stayed.
    const FormValues values = loadFormValues(target.path(), form->id);
    EXPECT_EQ(values.at(ownPath), "2026-12-01");
    EXPECT_EQ(values.at(GetParam().consent), "kept");
    // No mapped field is stored in the values file: those values go into the records only.
    for (const auto &[path, value] : values) EXPECT_FALSE(form->fields.count(path)) << path;
    // The import counts only what it wrote, not the value stored beforehand; with three values in
    // the file it must report two.
    EXPECT_EQ(imported.formValuesTaken, int(values.size()) - 1);
}

// Each form is filled from its own application: the visit one for IMM5257, the work one for
// IMM1295.
INSTANTIATE_TEST_SUITE_P(Forms, FormRoundTrip,
                         ::testing::Values(RoundTrip{"IMM5257", demoApplication,
                                                     "form1.Page3.Signature.C1CertificateIssueDate",
                                                     "form1.Page3.Signature.Consent0.Choice"},
                                           RoundTrip{"IMM1295", demoWorkApplication,
                                                     "form1.Page4.Consent0.C1CertificateIssueDate",
                                                     "form1.Page4.Consent0.Choice"}),
                         [](const auto &param) { return std::string(param.param.id); });

// Writes at most the first given number of bytes of one file into another; false if either file
// fails to open or nothing is written, as for an empty source.
bool copyPrefix(const QString &from, const QString &to, qint64 bytes) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    return out.write(in.read(bytes)) > 0;
}

TEST(PdfImport, PdfsThatAreNotOurFormsImportNothingAndWriteNothing) {
    QTemporaryDir dir;
    const QString forms = QStringLiteral(BW_FORMS_DIR);
    const QString truncated = dir.filePath("truncated.pdf");
    // The first 200000 bytes of a blank form make a PDF that is cut short.
    ASSERT_TRUE(copyPrefix(forms + "/imm5257e.pdf", truncated, 200000));
    const QString text = dir.filePath("notes.pdf");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A text with a PDF header line and an end marker but no PDF structure in between.
        f.write("%PDF-1.7\nThis is a letter, not a form.\n%%EOF\n");
    }
    // An empty member folder, which every failed import must leave empty.
    const QString member = dir.filePath("member");
    ASSERT_TRUE(QDir().mkpath(member));

    // One failing PDF and the message it must give.
    struct Case {
        QString pdf;
        std::string message;  // the whole text, or its beginning ending in "："
    };
    // The first case must give exactly kUnrecognisedFormText; the others only have to start with
    // the import-failure prefix, followed by the detail.
    const Case cases[] = {
        // An XFA form of another kind that shares four field paths with ours.
        {QStringLiteral(BW_FIXTURES_DIR) + "/import/other_form.pdf", kUnrecognisedFormText},
        // A PDF without any form.
        {QStringLiteral(BW_SOURCE_DIR) + "/engine/tests/fixtures/pdf_text/chromium_page.pdf", "导入失败："},
        {truncated, "导入失败："},
        {text, "导入失败："},
        {dir.filePath("missing.pdf"), "导入失败："},
    };
    for (const Case &c : cases) {
        const PdfImportResult r = importFilledPdf(member, c.pdf);
        EXPECT_FALSE(r.records) << c.pdf.toStdString();
        if (c.message.back() == '\x9a')  // ends in "：" (EF BC 9A)
            EXPECT_EQ(r.errorText.rfind(c.message, 0), 0u) << r.errorText;
        else
            EXPECT_EQ(r.errorText, c.message);
        EXPECT_GT(r.errorText.size(), c.message.size() - 1);
        // A failing import writes no file into the member's folder, not even a values file.
        EXPECT_TRUE(QDir(member).isEmpty()) << c.pdf.toStdString();
    }
}

// A blank form is still recognised by its fields and imports as records with nothing filled.
TEST(PdfImport, ABlankFormIsRecognisedAndGivesDefaultRecords) {
    QTemporaryDir dir;
    const PdfImportResult r = importFilledPdf(dir.path(), QStringLiteral(BW_FORMS_DIR) + "/imm1295e.pdf");
    ASSERT_TRUE(r.records) << r.errorText;
    EXPECT_EQ(r.formId, "IMM1295");
    // No name and no rows: the blank's empty fields give default values.
    EXPECT_EQ(r.records->profile.name.family, "");
    EXPECT_TRUE(r.records->profile.employment.empty());
}

}  // namespace

// A filled form holds the first rows of a list (three jobs, two previous countries): read back, a
// list whose rows there are the member's stays the member's, the rows after them included; a list
// the form changed comes from the form.
TEST(MembersWords, AListStaysTheMembersWhenTheRowsTheFormHoldsAreTheirs) {
    // Jobs that differ only in occupation, so the occupations alone tell the rows apart.
    auto job = [](const char *occupation) {
        EmploymentEntry e;
        e.occupation = occupation;
        e.employer = "ACME";
        e.country = "China";
        e.from = "2010-01";
        return e;
    };
    // Previous countries that differ only in their name.
    auto country = [](const char *name) { return Residence{name, "Visitor", "2015-01-01", "2016-01-01", ""}; };
    ClientProfile member = demoProfile();
    // The member has more rows than the form holds, four jobs and three countries, so the rows
    // past the form's decide the outcome.
    member.employment = {job("Chef"), job("Cook"), job("Waiter"), job("Driver")};
    member.previousResidences = {country("Japan"), country("Korea"), country("Peru")};
    const VisaApplication application = demoApplication();

    struct Case {
        const char *what;
        std::vector<EmploymentEntry> formJobs;
        std::vector<Residence> formCountries;
        std::vector<std::string> jobs, countries;  // what the member has after the import
    };
    // When the form's rows match the member's, the member keeps every row, the later ones too;
    // when the form changed a row, the lists become the form's rows alone: three jobs and two
    // countries.
    const Case cases[] = {
        {"the form's rows are the member's", member.employment, member.previousResidences,
         {"Chef", "Cook", "Waiter", "Driver"}, {"Japan", "Korea", "Peru"}},
        {"the form changed the second rows", {job("Chef"), job("Baker"), job("Waiter")},
         {country("Japan"), country("Chile")}, {"Chef", "Baker", "Waiter"}, {"Japan", "Chile"}},
    };
    for (const Case &c : cases) {
        // The filled form is imitated by a copy of the member with the case's lists.
        ClientProfile filled = member;
        filled.employment = c.formJobs;
        filled.previousResidences = c.formCountries;
        // The records are rebuilt from concept values, as an import from a filled form rebuilds
        // them.
        auto [profile, app] = recordsFromConcepts(conceptValues(filled, application));
        // The records read are compared against the member's own before the merge.
        const ImportedRecords read = inMembersWords({profile, app}, member, application, {});
        ClientProfile merged = member;
        VisaApplication mergedApplication = application;
        // Merged into copies, so each case starts from the same member.
        mergeImported(merged, mergedApplication, read);
        std::vector<std::string> jobs, countries;
        for (const EmploymentEntry &e : merged.employment) jobs.push_back(e.occupation);
        for (const Residence &r : merged.previousResidences) countries.push_back(r.country);
        EXPECT_EQ(jobs, c.jobs) << c.what;
        EXPECT_EQ(countries, c.countries) << c.what;
        // When all four jobs remain, they must be the member's rows themselves, ids included, not
        // rebuilt copies.
        if (c.jobs.size() == member.employment.size()) {
            EXPECT_EQ(merged.employment, member.employment) << c.what;  // ids and all
        }
    }
}
