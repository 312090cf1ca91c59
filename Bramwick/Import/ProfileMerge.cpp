/*
 * Merges an imported profile and application into a member's records field by field, and lists the
 * fields in which two versions of a record differ. The helpers in the anonymous namespace each
 * copy one kind of sub-record by the same rule: a non-empty imported text, an answer that tests
 * true, or a non-empty list replaces the member's value, and an empty imported value leaves it as
 * it was. mergeImported runs mergeProfile with the import's given switches, then mergeApplication.
 * changedFields encodes both versions with toJSON and walks the two JSON trees together,
 * collecting dotted names that are then sorted.
 */
#include "Import/ProfileMerge.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "Import/ProfileImport.h"
#include "Model/RecordJSON.h"

namespace {

// The rule every text follows: an empty imported text counts as not given, so an import can never
// clear a member's text. Example: member "Li" with imported "" stays "Li"; with imported "Wang" it
// becomes "Wang".
void take(std::string &field, const std::string &imported) {
    if (!imported.empty()) field = imported;
}

void takeName(Name &m, const Name &i) {
    take(m.family, i.family);
    take(m.given, i.given);
}

// Used for both the passport and the national ID, whose four texts share these names; any Doc with
// these four members fits.
template <class Doc> void takeDocument(Doc &m, const Doc &i) {
    take(m.number, i.number);
    take(m.country, i.country);
    take(m.issued, i.issued);
    take(m.expires, i.expires);
}

// Every text but the P.O. box, which `mailing` adds on its own.
void takeStreetAddress(Address &m, const Address &i) {
    take(m.apt, i.apt);
    take(m.streetNo, i.streetNo);
    take(m.street, i.street);
    take(m.city, i.city);
    take(m.province, i.province);
    take(m.postalCode, i.postalCode);
    take(m.country, i.country);
}

// The imported answer replaces the member's only when it tests true in a boolean context; whatever
// YesNo makes test false is treated as not given and keeps the member's answer.
void takeAnswer(YesNo &m, const YesNo &i) {
    if (i) m = i;
}

void takeResidence(Residence &m, const Residence &i) {
    take(m.country, i.country);
    take(m.status, i.status);
    take(m.from, i.from);
    take(m.to, i.to);
    take(m.other, i.other);
}

void takePhone(Phone &m, const Phone &i) {
    take(m.type, i.type);
    take(m.countryCode, i.countryCode);
    take(m.number, i.number);
    take(m.ext, i.ext);
}

void takeBackground(Background &m, const Background &i) {
    // The eighteen answers are walked through pointers to members so that each gets the same
    // takeAnswer rule; an answer left out of this list is never merged.
    for (auto answer : {&Background::usedOtherName, &Background::livedOtherCountry, &Background::previouslyMarried,
                        &Background::languageTestTaken, &Background::hasNationalID, &Background::hasUSPRCard,
                        &Background::hasEducation, &Background::currentlyEmployed, &Background::military,
                        &Background::govPosition, &Background::criminal, &Background::medicalCondition,
                        &Background::refusedVisa, &Background::overstayed, &Background::previouslyApplied,
                        &Background::tuberculosisContact, &Background::violentOrganisation, &Background::illTreatment})
        takeAnswer(m.*answer, i.*answer);
    take(m.medicalDetails, i.medicalDetails);
    take(m.refusalDetails, i.refusalDetails);
    take(m.criminalDetails, i.criminalDetails);
    take(m.militaryDetails, i.militaryDetails);
}

// A list is replaced whole, never row by row: a one-row imported list replaces a member's three
// rows, while an empty imported list keeps all three.
template <class Row> void takeList(std::vector<Row> &m, const std::vector<Row> &i) {
    if (!i.empty()) m = i;
}

// For two objects, a key only in `after` or only in `before` is reported at its dotted name, and a
// key in both descends with that name plus a dot as the new prefix. Anything else, such as arrays,
// strings, numbers or an object against a non-object, is compared whole, which is why a list is
// reported as one name.
void collectChanges(const nlohmann::json &before, const nlohmann::json &after, const std::string &prefix,
                    std::vector<std::string> &names) {
    if (before.is_object() && after.is_object()) {
        for (auto it = after.begin(); it != after.end(); ++it) {
            const std::string name = prefix + it.key();
            auto old = before.find(it.key());
            if (old == before.end()) names.push_back(name);
            else collectChanges(*old, it.value(), name + ".", names);
        }
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key())) names.push_back(prefix + it.key());
    } else if (before != after) {
        // The prefix ends in the dot the caller added, which is cut off: prefix "name.family."
        // gives "name.family". With an empty prefix, size() - 1 wraps to the largest size_t and
        // substr returns the empty text.
        names.push_back(prefix.substr(0, prefix.size() - 1));
    }
}

std::vector<std::string> changes(const nlohmann::json &before, const nlohmann::json &after) {
    std::vector<std::string> names;
    collectChanges(before, after, "", names);
    // Sorted so that the result does not depend on the key order of either object.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void mergeProfile(ClientProfile &m, const ClientProfile &i, const GivenSwitches &given) {
    // The display name is taken when the import says it gave one, or when the member has none yet,
    // so a name the import made up only fills an empty slot.
    if (given.displayName || m.displayName.empty()) take(m.displayName, i.displayName);
    take(m.nameNative, i.nameNative);
    take(m.uci, i.uci);
    take(m.sex, i.sex);
    take(m.dob, i.dob);
    take(m.birthCity, i.birthCity);
    take(m.birthCountry, i.birthCountry);
    take(m.citizenship, i.citizenship);
    take(m.email, i.email);
    take(m.maritalStatus, i.maritalStatus);
    take(m.dateOfMarriage, i.dateOfMarriage);
    take(m.nativeLanguage, i.nativeLanguage);
    take(m.ableToCommunicate, i.ableToCommunicate);
    take(m.serviceLanguage, i.serviceLanguage);
    takeName(m.name, i.name);
    takeName(m.aliasName, i.aliasName);
    takeName(m.spouseName, i.spouseName);
    takeDocument(m.passport, i.passport);
    takeDocument(m.nationalID, i.nationalID);
    take(m.usCard.number, i.usCard.number);
    take(m.usCard.expires, i.usCard.expires);
    // Only country, status and other are taken for the current residence; its from and to dates
    // stay the member's.
    take(m.residence.country, i.residence.country);
    take(m.residence.status, i.residence.status);
    take(m.residence.other, i.residence.other);
    takeList(m.previousResidences, i.previousResidences);
    takeResidence(m.applyingFrom, i.applyingFrom);
    takePhone(m.phone, i.phone);
    takePhone(m.altPhone, i.altPhone);
    takePhone(m.fax, i.fax);
    // takeStreetAddress does not copy the district, so it is taken here for both addresses.
    take(m.mailing.district, i.mailing.district);
    take(m.residential.district, i.residential.district);
    takeName(m.previousMarriage.name, i.previousMarriage.name);
    take(m.previousMarriage.dob, i.previousMarriage.dob);
    take(m.previousMarriage.relationship, i.previousMarriage.relationship);
    take(m.previousMarriage.from, i.previousMarriage.from);
    take(m.previousMarriage.to, i.previousMarriage.to);
    take(m.mostAtEase, i.mostAtEase);
    // The P.O. box is taken for the mailing address only; the residential P.O. box keeps the
    // member's value.
    take(m.mailing.poBox, i.mailing.poBox);
    takeStreetAddress(m.mailing, i.mailing);
    takeStreetAddress(m.residential, i.residential);
    // The switches are copied whatever their imported value, but only when the import says it
    // answered them; a false flag in `given` leaves the member's switch as it was.
    if (given.sameAsCOR) m.sameAsCOR = i.sameAsCOR;
    if (given.residentialSameAsMailing) m.residentialSameAsMailing = i.residentialSameAsMailing;
    takeList(m.employment, i.employment);
    takeList(m.education, i.education);
    takeBackground(m.background, i.background);
}

// The kind is never read or written here, so an import cannot change a member's application kind;
// the program and every text follow take.
void mergeApplication(VisaApplication &m, const VisaApplication &i) {
    take(m.program, i.program);
    take(m.visaType, i.visaType);
    take(m.purpose, i.purpose);
    take(m.purposeOther, i.purposeOther);
    take(m.visitFrom, i.visitFrom);
    take(m.visitTo, i.visitTo);
    take(m.funds, i.funds);
    take(m.contactName, i.contactName);
    take(m.contactRelationship, i.contactRelationship);
    take(m.contactAddress, i.contactAddress);
    take(m.contact2Name, i.contact2Name);
    take(m.contact2Relationship, i.contact2Relationship);
    take(m.contact2Address, i.contact2Address);
    take(m.workPermitType, i.workPermitType);
    take(m.employerName, i.employerName);
    take(m.employerAddress, i.employerAddress);
    take(m.workProvince, i.workProvince);
    take(m.workCity, i.workCity);
    take(m.workAddress, i.workAddress);
    take(m.jobTitle, i.jobTitle);
    take(m.jobDuties, i.jobDuties);
    take(m.workFrom, i.workFrom);
    take(m.workTo, i.workTo);
    take(m.lmia, i.lmia);
    // The two lists are joined, then sorted, because std::unique only removes adjacent repeats.
    // Example: member {"B","A"} and import {"A","C"} give {"A","B","C"}; the member's own order is
    // not kept.
    std::vector<std::string> forms = m.extraForms;
    forms.insert(forms.end(), i.extraForms.begin(), i.extraForms.end());
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    m.extraForms = std::move(forms);
}

void mergeImported(ClientProfile &profile, VisaApplication &application, const ImportedRecords &imported) {
    // Profile first, then application; the two merges touch separate records, so neither depends
    // on the other's result.
    mergeProfile(profile, imported.profile, imported.switches);
    mergeApplication(application, imported.application);
}

std::vector<std::string> changedFields(const ClientProfile &before, const ClientProfile &after) {
    // History rows are compared by what they say: the new ids of re-imported rows are no change.
    auto withoutRowIds = [](nlohmann::json j) {
        // Only the "id" of each object row in these two lists is dropped; the profile's own
        // top-level id is kept, so a difference there is still reported.
        for (const char *list : {"employment", "education"})
            if (j.contains(list) && j[list].is_array())
                for (auto &row : j[list])
                    if (row.is_object()) row.erase("id");
        return j;
    };
    return changes(withoutRowIds(toJSON(before)), withoutRowIds(toJSON(after)));
}

std::vector<std::string> changedFields(const VisaApplication &before, const VisaApplication &after) {
    // The two encoded applications are compared with nothing removed.
    return changes(toJSON(before), toJSON(after));
}
