#include "Forms/ConceptValues.h"

#include <algorithm>
#include <unordered_set>

namespace {

std::string yesNo(bool value) { return value ? "Y" : "N"; }

// A piece of a date: digits only give the number without leading zeros, anything else "0".
std::string datePiece(std::string_view piece) {
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "0";
    const auto first = piece.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(piece.substr(first));
}

}  // namespace

const std::vector<std::string> &conceptKeys() {
    static const std::vector<std::string> keys = {
        "uci", "name.family", "name.given", "alias.family", "alias.given", "sex", "dob.year", "dob.month",
        "dob.day", "birth.city", "birth.country", "citizenship", "residence.country", "residence.status",
        "sameAsCOR", "serviceLanguage", "maritalStatus", "spouse.family", "spouse.given", "marriage.date",
        "nativeLanguage", "ableToCommunicate", "email",
        "passport.number", "passport.country", "passport.issued", "passport.expires",
        "natID.number", "natID.country", "natID.issued", "natID.expires",
        "usCard.number", "usCard.expires",
        "mailing.poBox", "mailing.apt", "mailing.streetNo", "mailing.street", "mailing.city",
        "mailing.province", "mailing.postalCode", "mailing.country",
        "residential.apt", "residential.streetNo", "residential.street", "residential.city",
        "residential.province", "residential.postalCode", "residential.country", "residentialSameAsMailing",
        "emp.occupation", "emp.employer", "emp.city", "emp.country", "emp.from.year", "emp.from.month",
        "edu.field", "edu.school", "edu.city", "edu.country", "edu.province", "edu.from.year",
        "edu.from.month", "edu.to.year", "edu.to.month",
        "bg.usedOtherName", "bg.livedOtherCountry", "bg.previouslyMarried", "bg.languageTestTaken",
        "bg.hasNationalID", "bg.hasUSPRCard", "bg.hasEducation", "bg.currentlyEmployed", "bg.military",
        "bg.govPosition", "bg.medicalCondition", "bg.refusedVisa", "bg.overstayed", "bg.previouslyApplied",
        "bg.criminal",
        "app.visaType", "app.purpose", "app.visit.from", "app.visit.to", "app.funds", "app.contact.name",
        "app.contact.address", "app.workPermitType", "app.employerName", "app.employerAddress",
        "app.workProvince", "app.workCity", "app.workAddress", "app.jobTitle", "app.jobDuties",
        "app.workFrom", "app.workTo", "app.lmia",
        "const.yes",
    };
    return keys;
}

bool isConceptKey(std::string_view key) {
    static const std::unordered_set<std::string_view> known(conceptKeys().begin(), conceptKeys().end());
    return known.contains(key);
}

DateParts dateParts(std::string_view date) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= date.size() && pieces.size() < 3) {
        const std::size_t dash = std::min(date.find('-', start), date.size());
        if (dash > start) pieces.push_back(datePiece(date.substr(start, dash - start)));
        start = dash + 1;
    }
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
    m["sameAsCOR"] = yesNo(p.sameAsCOR);
    m["serviceLanguage"] = p.serviceLanguage;
    m["maritalStatus"] = p.maritalStatus;
    m["spouse.family"] = p.spouseName.family;
    m["spouse.given"] = p.spouseName.given;
    m["marriage.date"] = p.dateOfMarriage;
    m["nativeLanguage"] = p.nativeLanguage;
    m["ableToCommunicate"] = p.ableToCommunicate;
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
    m["residential.apt"] = p.residential.apt;
    m["residential.streetNo"] = p.residential.streetNo;
    m["residential.street"] = p.residential.street;
    m["residential.city"] = p.residential.city;
    m["residential.province"] = p.residential.province;
    m["residential.postalCode"] = p.residential.postalCode;
    m["residential.country"] = p.residential.country;
    m["residentialSameAsMailing"] = yesNo(p.residentialSameAsMailing);

    const EmploymentEntry emp = p.employment.empty() ? EmploymentEntry{} : p.employment.front();
    const DateParts empFrom = dateParts(emp.from);
    m["emp.occupation"] = emp.occupation;
    m["emp.employer"] = emp.employer;
    m["emp.city"] = emp.city;
    m["emp.country"] = emp.country;
    m["emp.from.year"] = empFrom.year;
    m["emp.from.month"] = empFrom.month;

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
    m["bg.usedOtherName"] = yesNo(b.usedOtherName || !p.aliasName.family.empty() || !p.aliasName.given.empty());
    m["bg.livedOtherCountry"] = yesNo(b.livedOtherCountry);
    m["bg.previouslyMarried"] = yesNo(b.previouslyMarried);
    m["bg.languageTestTaken"] = yesNo(b.languageTestTaken);
    m["bg.hasNationalID"] = yesNo(b.hasNationalID || !p.nationalID.number.empty());
    m["bg.hasUSPRCard"] = yesNo(b.hasUSPRCard || !p.usCard.number.empty());
    m["bg.hasEducation"] = yesNo(b.hasEducation || anyEducation);
    m["bg.currentlyEmployed"] = yesNo(b.currentlyEmployed);
    m["bg.military"] = yesNo(b.military);
    m["bg.govPosition"] = yesNo(b.govPosition);
    m["bg.medicalCondition"] = yesNo(b.medicalCondition);
    m["bg.refusedVisa"] = yesNo(b.refusedVisa);
    m["bg.overstayed"] = yesNo(b.overstayed);
    m["bg.previouslyApplied"] = yesNo(b.previouslyApplied);
    m["bg.criminal"] = yesNo(b.criminal);

    m["app.visaType"] = a.visaType;
    m["app.purpose"] = a.purpose;
    m["app.visit.from"] = a.visitFrom;
    m["app.visit.to"] = a.visitTo;
    m["app.funds"] = a.funds;
    m["app.contact.name"] = a.contactName;
    m["app.contact.address"] = a.contactAddress;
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

    m["const.yes"] = "Y";
    return m;
}
