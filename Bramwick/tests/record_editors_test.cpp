// The member screen's editors against the forms: every answer a form takes from the records has a
// row to type it in, and every row reaches a form.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Forms/ConceptValues.h"
#include "Forms/FormCatalog.h"
#include "Forms/WorkLocationList.h"
#include "Views/Member/ApplicationSections.h"
#include "Views/Member/ProfileSections.h"

namespace {

// Rows that write what no form asks: the member's name in the archive, the application's kind and
// program (they choose the form and name the case).
const std::set<QString> kRowsNoFormReads = {QStringLiteral("展示名"), QStringLiteral("申请类型"),
                                            QStringLiteral("类别 program（如 C11、TRV）")};

// Every answer given "yes" and every switch off, so that every row that depends on another is
// there; the lists hold as many empty entries as the forms have rows.
ClientProfile everyRowShown() {
    ClientProfile p;
    Background &b = p.background;
    for (YesNo *answer : {&b.usedOtherName, &b.livedOtherCountry, &b.previouslyMarried, &b.languageTestTaken,
                          &b.hasNationalID, &b.hasUSPRCard, &b.hasEducation, &b.military, &b.criminal,
                          &b.medicalCondition, &b.refusedVisa, &b.overstayed, &b.previouslyApplied,
                          &b.tuberculosisContact, &b.violentOrganisation, &b.illTreatment})
        *answer = true;
    p.sameAsCOR = false;
    p.residentialSameAsMailing = false;
    p.maritalStatus = "01";
    p.ableToCommunicate = "Both";
    p.residence.status = "06";
    p.previousResidences.resize(2);
    p.previousResidences[0].status = "06";
    p.previousResidences[1].status = "06";
    p.applyingFrom.status = "06";
    p.employment.resize(3);
    p.education.resize(1);
    return p;
}

// A value for the row unlike the one it shows.
QString anotherValue(const EditorRow &row) {
    const QString now = row.read();
    switch (row.kind) {
    case EditorRow::Kind::date: return now == QLatin1String("2001-02-03") ? QStringLiteral("2002-03-04") : QStringLiteral("2001-02-03");
    case EditorRow::Kind::month: return now == QLatin1String("2001-02") ? QStringLiteral("2002-03") : QStringLiteral("2001-02");
    case EditorRow::Kind::toggle: return now == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
    case EditorRow::Kind::picker:
        for (const auto &[code, label] : row.options())
            if (code != now) return code;
        return QString();
    default: return now + QStringLiteral("Zq 604-555-0123");  // digits too: a telephone number
    }
}

struct Records {
    ClientProfile profile;
    VisaApplication application;
};

// The concept keys whose values change when each row writes another value, from `start`.
std::set<std::string> keysWrittenByTheRows(const Records &start, std::set<QString> *rowsWithoutKeys) {
    auto state = std::make_shared<Records>(start);
    const RecordAccess<ClientProfile> profile{[state] { return state->profile; },
                                              [state](const ClientProfile &p) {
                                                  state->profile = p;
                                                  return true;
                                              }};
    const RecordAccess<VisaApplication> application{[state] { return state->application; },
                                                    [state](const VisaApplication &a) {
                                                        state->application = a;
                                                        return true;
                                                    }};
    std::vector<EditorSection> sections = profileSections(profile, start.application.kind);
    for (EditorSection &s : applicationSections(application, workLocationList())) sections.push_back(std::move(s));

    std::set<std::string> written;
    for (const EditorSection &section : sections)
        for (const EditorRow &row : section.rows) {
            *state = start;
            const ConceptMap before = conceptValues(state->profile, state->application);
            const QString value = anotherValue(row);
            EXPECT_TRUE(row.write(value)) << row.label.toStdString();
            EXPECT_EQ(row.read(), value) << section.title.toStdString() << " / " << row.label.toStdString()
                                         << " does not show what it wrote";
            const ConceptMap after = conceptValues(state->profile, state->application);
            bool any = false;
            for (const auto &[key, text] : after)
                if (before.at(key) != text) {
                    written.insert(key);
                    any = true;
                }
            if (!any) rowsWithoutKeys->insert(section.title + QStringLiteral(" / ") + row.label);
        }
    return written;
}

TEST(RecordEditors, EveryKeyAFormReadsHasARowAndEveryRowReachesAForm) {
    std::set<std::string> mapped;
    for (const FormMapping &form : formCatalog())
        for (const auto &[path, key] : form.fields) mapped.insert(key);

    std::set<std::string> written;
    std::set<QString> rowsWithoutKeys;
    for (ApplicationKind kind : {ApplicationKind::visit, ApplicationKind::work})
        // Canada/US numbers go in three boxes, others in one.
        for (const char *countryCode : {"1", "86"}) {
            Records start{everyRowShown(), {}};
            for (Phone *phone : {&start.profile.phone, &start.profile.altPhone, &start.profile.fax})
                phone->countryCode = countryCode;
            start.application.kind = kind;
            start.application.purpose = "03";        // "Other" asks for its details
            start.application.workProvince = "11";  // a province gives the city list
            for (const std::string &key : keysWrittenByTheRows(start, &rowsWithoutKeys)) written.insert(key);
        }

    std::set<std::string> withoutRow;
    for (const std::string &key : mapped)
        if (!written.count(key)) withoutRow.insert(key);
    EXPECT_TRUE(withoutRow.empty()) << "keys the forms read that no row writes: " << ::testing::PrintToString(withoutRow);

    std::set<QString> unexpected;
    for (const QString &row : rowsWithoutKeys)
        if (!kRowsNoFormReads.count(row.section(QStringLiteral(" / "), -1))) unexpected.insert(row);
    std::vector<std::string> names;
    for (const QString &row : unexpected) names.push_back(row.toStdString());
    EXPECT_TRUE(unexpected.empty()) << "rows no form reads: " << ::testing::PrintToString(names);
    for (const std::string &key : written)
        EXPECT_TRUE(mapped.count(key) || key.starts_with("bg.")) << key << " is written but no form reads it";
}

}  // namespace
