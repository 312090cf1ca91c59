/*
 * Turns a member's profile and application into the concept map, where every value is a text.
 * Dates are split into year, month and day pieces. Phones are split into the forms' boxes. The
 * first rows of lists (residences, jobs, education) are spread over numbered key groups, and
 * yes/no questions become "Y", "N" or empty. conceptKeys lists the same keys that conceptValues
 * writes, in a fixed order. isConceptKey looks them up in a set that is built once over that list.
 */
#include "Forms/ConceptValues.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Three forms: a plain bool, an answer that may be missing (which gives empty), and an answer the
// records can force to "Y". For example, a given alias gives "Y" even when the answer was No.
std::string yesNo(bool value) { return value ? "Y" : "N"; }
// An answer as the forms take it; not answered is empty, so the form asks for it.
std::string yesNo(const YesNo &value) { return value ? yesNo(*value) : std::string(); }
// True when the records themselves show it; else the answer as given.
std::string yesNo(const YesNo &value, bool shownByRecords) { return shownByRecords ? "Y" : yesNo(value); }

// Writes the five residence keys under one row prefix, such as "prevCOR1.". An empty Residence
// gives five empty texts.
void putResidence(ConceptMap &m, const std::string &prefix, const Residence &r) {
    m[prefix + "country"] = r.country;
    m[prefix + "status"] = r.status;
    m[prefix + "other"] = r.other;
    m[prefix + "from"] = r.from;
    m[prefix + "to"] = r.to;
}

// The forms write a Canada/US number in three boxes and any other number in one.
void putPhone(ConceptMap &m, const std::string &prefix, const Phone &p) {
    std::string digits;
    for (char c : p.number)
        if (c >= '0' && c <= '9') digits += c;
    // Only "1" or "+1" counts as Canada/US. With "+1" and "(604) 555-1234", the digits are
    // "6045551234": area "604", exchange "555", line "1234", canadaUS "1". With "86", the number
    // goes into intl as typed, other is "1", and the three boxes stay empty.
    const bool northAmerican = p.countryCode == "1" || p.countryCode == "+1";
    const bool given = !p.number.empty();
    m[prefix + "type"] = p.type;
    m[prefix + "canadaUS"] = given && northAmerican ? "1" : "";
    m[prefix + "other"] = given && !northAmerican ? "1" : "";
    // The forms take the code without its "+", so "+1" becomes "1".
    m[prefix + "countryCode"] = p.countryCode.starts_with('+') ? p.countryCode.substr(1) : p.countryCode;
    // The area takes at most 3 digits, and each later box needs enough digits. The line takes
    // everything after the sixth digit, so an 11-digit number puts 5 digits there. A Canada/US
    // phone with no number leaves all three boxes empty.
    m[prefix + "area"] = northAmerican ? digits.substr(0, std::min<size_t>(3, digits.size())) : "";
    m[prefix + "exchange"] = northAmerican && digits.size() > 3 ? digits.substr(3, 3) : "";
    m[prefix + "line"] = northAmerican && digits.size() > 6 ? digits.substr(6) : "";
    // Only a number that was given sets canadaUS, other and intl, so an empty phone ticks no box.
    m[prefix + "intl"] = given && !northAmerican ? p.number : "";
    m[prefix + "ext"] = p.ext;
}

void putJob(ConceptMap &m, const std::string &prefix, const EmploymentEntry &e) {
    // The job rows hold only year and month, so the day of each date is dropped.
    const DateParts from = dateParts(e.from);
    const DateParts to = dateParts(e.to);
    m[prefix + "occupation"] = e.occupation;
    m[prefix + "employer"] = e.employer;
    m[prefix + "city"] = e.city;
    m[prefix + "country"] = e.country;
    m[prefix + "province"] = e.province;
    m[prefix + "from.year"] = from.year;
    m[prefix + "from.month"] = from.month;
    m[prefix + "to.year"] = to.year;
    m[prefix + "to.month"] = to.month;
}

// For example, "emp2." with {"city"} gives "emp2.city".
std::vector<std::string> withPrefix(const std::string &prefix, std::initializer_list<const char *> names) {
    std::vector<std::string> out;
    for (const char *n : names) out.push_back(prefix + n);
    return out;
}

// A piece of a date: digits only give the number without leading zeros, anything else "0".
std::string datePiece(std::string_view piece) {
    // "03" gives "3", "000" gives "0", "2a" gives "0", "1990" gives "1990". Only ASCII digits
    // count.
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "0";
    const auto first = piece.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(piece.substr(first));
}

}  // namespace

const std::vector<std::string> &conceptKeys() {
    // The lambda runs once, on the first call. The order of the pushes is the vocabulary order the
    // callers see.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {
            "uci", "name.family", "name.given", "alias.family", "alias.given", "sex", "dob.year", "dob.month",
            "dob.day", "birth.city", "birth.country", "citizenship", "residence.country", "residence.status",
            "residence.other", "residence.from", "residence.to"};
        for (const char *row : {"prevCOR1.", "prevCOR2.", "applying."})
            for (auto &key : withPrefix(row, {"country", "status", "other", "from", "to"})) k.push_back(key);
        for (const char *key :
             {"sameAsCOR", "serviceLanguage", "maritalStatus", "spouse.family", "spouse.given", "marriage.date",
              "prevSpouse.family", "prevSpouse.given", "prevSpouse.dob.year", "prevSpouse.dob.month",
              "prevSpouse.dob.day", "prevMarriage.type", "prevMarriage.from", "prevMarriage.to", "nativeLanguage",
              "ableToCommunicate", "mostAtEase", "email", "passport.number", "passport.country",
              "passport.issued", "passport.expires", "natID.number", "natID.country", "natID.issued",
              "natID.expires", "usCard.number", "usCard.expires", "mailing.poBox", "mailing.apt",
              "mailing.streetNo", "mailing.street", "mailing.city", "mailing.province", "mailing.postalCode",
              "mailing.country", "mailing.district", "residential.apt", "residential.streetNo",
              "residential.street", "residential.city", "residential.province", "residential.postalCode",
              "residential.country", "residential.district", "residentialSameAsMailing"})
            k.push_back(key);
        for (const char *phone : {"phone.", "altPhone.", "fax."})
            for (auto &key : withPrefix(phone, {"type", "canadaUS", "other", "countryCode", "area", "exchange", "line",
                                                "intl", "ext"}))
                if (key != "fax.type") k.push_back(key);  // the forms ask no type of fax
        for (const char *job : {"emp.", "emp2.", "emp3."})
            for (auto &key : withPrefix(job, {"occupation", "employer", "city", "country", "province", "from.year",
                                              "from.month", "to.year", "to.month"}))
                k.push_back(key);
        for (const char *key :
             {"edu.field", "edu.school", "edu.city", "edu.country", "edu.province", "edu.from.year",
              "edu.from.month", "edu.to.year", "edu.to.month", "bg.usedOtherName", "bg.livedOtherCountry",
              "bg.previouslyMarried", "bg.languageTestTaken", "bg.hasNationalID", "bg.hasUSPRCard",
              "bg.hasEducation", "bg.currentlyEmployed", "bg.military", "bg.govPosition", "bg.medicalCondition",
              "bg.refusedVisa", "bg.overstayed", "bg.previouslyApplied", "bg.criminal", "bg.tuberculosisContact",
              "bg.violentOrganisation", "bg.illTreatment", "bg.medicalDetails", "bg.refusalDetails",
              "bg.criminalDetails", "bg.militaryDetails", "app.visaType", "app.purpose", "app.purposeOther",
              "app.visit.from", "app.visit.to", "app.funds", "app.contact.name", "app.contact.relationship",
              "app.contact.address", "app.contact2.name", "app.contact2.relationship", "app.contact2.address",
              "app.workPermitType", "app.employerName", "app.employerAddress", "app.workProvince", "app.workCity",
              "app.workAddress", "app.jobTitle", "app.jobDuties", "app.workFrom", "app.workTo", "app.lmia",
              "const.yes"})
            k.push_back(key);
        return k;
    }();
    return keys;
}

bool isConceptKey(std::string_view key) {
    // The set holds views into the strings of the static vector. That vector is never changed
    // after it is built, so the views stay valid for the whole run.
    static const std::unordered_set<std::string_view> known(conceptKeys().begin(), conceptKeys().end());
    return known.contains(key);
}

DateParts dateParts(std::string_view date) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty pieces are skipped, and splitting stops after three pieces. "1990--05" gives "1990"
    // and "5", so the day is empty and the 5 becomes the month. "1990-03-05-x" ignores "x". With
    // an empty date, the loop runs once and takes nothing.
    while (start <= date.size() && pieces.size() < 3) {
        // find gives npos when no dash is left. Clamping it to the size makes the last piece run
        // to the end and ends the loop on the next check.
        const std::size_t dash = std::min(date.find('-', start), date.size());
        if (dash > start) pieces.push_back(datePiece(date.substr(start, dash - start)));
        start = dash + 1;
    }
    // Missing pieces become empty texts, so a year-only date has an empty month and day.
    pieces.resize(3);
    return {pieces[0], pieces[1], pieces[2]};
}

ConceptMap conceptValues(const ClientProfile &p, const VisaApplication &a) {
    ConceptMap m;
    const Background &b = p.background;

    m["uci"] = p.uci;
    m["name.family"] = p.name.family;
    m["name.given"] = p.name.given;
    m["alias.family"] = p.aliasName.family;
    m["alias.given"] = p.aliasName.given;
    m["sex"] = p.sex;
    const DateParts dob = dateParts(p.dob);
    m["dob.year"] = dob.year;
    m["dob.month"] = dob.month;
    m["dob.day"] = dob.day;
    m["birth.city"] = p.birthCity;
    m["birth.country"] = p.birthCountry;
    m["citizenship"] = p.citizenship;
    m["residence.country"] = p.residence.country;
    m["residence.status"] = p.residence.status;
    m["residence.other"] = p.residence.other;
    m["residence.from"] = p.residence.from;
    m["residence.to"] = p.residence.to;
    const std::vector<Residence> &previous = p.previousResidences;
    // Only the first two previous residences have rows, and any more are not written. A missing
    // row is written as an empty Residence, so its keys are still present.
    putResidence(m, "prevCOR1.", previous.size() > 0 ? previous[0] : Residence{});
    putResidence(m, "prevCOR2.", previous.size() > 1 ? previous[1] : Residence{});
    m["sameAsCOR"] = yesNo(p.sameAsCOR);
    putResidence(m, "applying.", p.sameAsCOR ? Residence{} : p.applyingFrom);
    m["serviceLanguage"] = p.serviceLanguage;
    m["maritalStatus"] = p.maritalStatus;
    m["spouse.family"] = p.spouseName.family;
    m["spouse.given"] = p.spouseName.given;
    m["marriage.date"] = p.dateOfMarriage;
    const PreviousMarriage &pm = p.previousMarriage;
    const DateParts prevDOB = dateParts(pm.dob);
    m["prevSpouse.family"] = pm.name.family;
    m["prevSpouse.given"] = pm.name.given;
    m["prevSpouse.dob.year"] = prevDOB.year;
    m["prevSpouse.dob.month"] = prevDOB.month;
    m["prevSpouse.dob.day"] = prevDOB.day;
    m["prevMarriage.type"] = pm.relationship;
    m["prevMarriage.from"] = pm.from;
    m["prevMarriage.to"] = pm.to;
    m["nativeLanguage"] = p.nativeLanguage;
    m["ableToCommunicate"] = p.ableToCommunicate;
    m["mostAtEase"] = p.mostAtEase;
    m["email"] = p.email;

    m["passport.number"] = p.passport.number;
    m["passport.country"] = p.passport.country;
    m["passport.issued"] = p.passport.issued;
    m["passport.expires"] = p.passport.expires;
    m["natID.number"] = p.nationalID.number;
    m["natID.country"] = p.nationalID.country;
    m["natID.issued"] = p.nationalID.issued;
    m["natID.expires"] = p.nationalID.expires;
    m["usCard.number"] = p.usCard.number;
    m["usCard.expires"] = p.usCard.expires;

    m["mailing.poBox"] = p.mailing.poBox;
    m["mailing.apt"] = p.mailing.apt;
    m["mailing.streetNo"] = p.mailing.streetNo;
    m["mailing.street"] = p.mailing.street;
    m["mailing.city"] = p.mailing.city;
    m["mailing.province"] = p.mailing.province;
    m["mailing.postalCode"] = p.mailing.postalCode;
    m["mailing.country"] = p.mailing.country;
    m["mailing.district"] = p.mailing.district;
    m["residential.apt"] = p.residential.apt;
    m["residential.streetNo"] = p.residential.streetNo;
    m["residential.street"] = p.residential.street;
    m["residential.city"] = p.residential.city;
    m["residential.province"] = p.residential.province;
    m["residential.postalCode"] = p.residential.postalCode;
    m["residential.country"] = p.residential.country;
    m["residential.district"] = p.residential.district;
    m["residentialSameAsMailing"] = yesNo(p.residentialSameAsMailing);
    putPhone(m, "phone.", p.phone);
    putPhone(m, "altPhone.", p.altPhone);
    putPhone(m, "fax.", p.fax);
    // putPhone always writes a type, but the vocabulary has no fax type, so that key is removed.
    m.erase("fax.type");

    const char *jobRows[] = {"emp.", "emp2.", "emp3."};
    // Only the first three jobs are written. Fewer jobs leave the later rows empty.
    for (size_t i = 0; i < std::size(jobRows); ++i)
        putJob(m, jobRows[i], i < p.employment.size() ? p.employment[i] : EmploymentEntry{});

    // Only the first education entry is written, but anyEducation below looks at every entry that
    // names a field or a school.
    const EducationEntry edu = p.education.empty() ? EducationEntry{} : p.education.front();
    const DateParts eduFrom = dateParts(edu.from);
    const DateParts eduTo = dateParts(edu.to);
    m["edu.field"] = edu.field;
    m["edu.school"] = edu.school;
    m["edu.city"] = edu.city;
    m["edu.country"] = edu.country;
    m["edu.province"] = edu.province;
    m["edu.from.year"] = eduFrom.year;
    m["edu.from.month"] = eduFrom.month;
    m["edu.to.year"] = eduTo.year;
    m["edu.to.month"] = eduTo.month;

    const bool anyEducation = std::any_of(p.education.begin(), p.education.end(), [](const EducationEntry &e) {
        return !e.field.empty() || !e.school.empty();
    });
    const bool anyPreviousResidence = std::any_of(previous.begin(), previous.end(), [](const Residence &r) {
        return !r.country.empty();
    });
    const bool anyPreviousMarriage = !pm.name.family.empty() || !pm.name.given.empty();
    // For these six questions the records win: a named previous spouse, a national ID number, a US
    // card number, a previous residence country or an education entry makes the answer "Y"
    // whatever was answered.
    m["bg.usedOtherName"] = yesNo(b.usedOtherName, !p.aliasName.family.empty() || !p.aliasName.given.empty());
    m["bg.livedOtherCountry"] = yesNo(b.livedOtherCountry, anyPreviousResidence);
    m["bg.previouslyMarried"] = yesNo(b.previouslyMarried, anyPreviousMarriage);
    // These answers come only from the background as given. Unanswered stays empty, so the form
    // asks for it.
    m["bg.languageTestTaken"] = yesNo(b.languageTestTaken);
    m["bg.hasNationalID"] = yesNo(b.hasNationalID, !p.nationalID.number.empty());
    m["bg.hasUSPRCard"] = yesNo(b.hasUSPRCard, !p.usCard.number.empty());
    m["bg.hasEducation"] = yesNo(b.hasEducation, anyEducation);
    m["bg.currentlyEmployed"] = yesNo(b.currentlyEmployed);
    m["bg.military"] = yesNo(b.military);
    m["bg.govPosition"] = yesNo(b.govPosition);
    m["bg.medicalCondition"] = yesNo(b.medicalCondition);
    m["bg.refusedVisa"] = yesNo(b.refusedVisa);
    m["bg.overstayed"] = yesNo(b.overstayed);
    m["bg.previouslyApplied"] = yesNo(b.previouslyApplied);
    m["bg.criminal"] = yesNo(b.criminal);
    m["bg.tuberculosisContact"] = yesNo(b.tuberculosisContact);
    m["bg.violentOrganisation"] = yesNo(b.violentOrganisation);
    m["bg.illTreatment"] = yesNo(b.illTreatment);
    m["bg.medicalDetails"] = b.medicalDetails;
    m["bg.refusalDetails"] = b.refusalDetails;
    m["bg.criminalDetails"] = b.criminalDetails;
    m["bg.militaryDetails"] = b.militaryDetails;

    m["app.visaType"] = a.visaType;
    m["app.purpose"] = a.purpose;
    m["app.purposeOther"] = a.purposeOther;
    m["app.visit.from"] = a.visitFrom;
    m["app.visit.to"] = a.visitTo;
    m["app.funds"] = a.funds;
    m["app.contact.name"] = a.contactName;
    m["app.contact.relationship"] = a.contactRelationship;
    m["app.contact.address"] = a.contactAddress;
    m["app.contact2.name"] = a.contact2Name;
    m["app.contact2.relationship"] = a.contact2Relationship;
    m["app.contact2.address"] = a.contact2Address;
    m["app.workPermitType"] = a.workPermitType;
    m["app.employerName"] = a.employerName;
    m["app.employerAddress"] = a.employerAddress;
    m["app.workProvince"] = a.workProvince;
    m["app.workCity"] = a.workCity;
    m["app.workAddress"] = a.workAddress;
    m["app.jobTitle"] = a.jobTitle;
    m["app.jobDuties"] = a.jobDuties;
    m["app.workFrom"] = a.workFrom;
    m["app.workTo"] = a.workTo;
    m["app.lmia"] = a.lmia;

    // A constant for form fields that always take "Y".
    m["const.yes"] = "Y";
    return m;
}
