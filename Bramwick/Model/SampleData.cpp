/*
 * Builds the built-in sample people and applications from fixed text, with small helpers for the
 * repeated parts: job and school fill one entry each, answeredNo fills the background, and
 * beijingAddress is shared by two people. Each date that must lie ahead of today comes from
 * relativeDateText at call time, so every call builds fresh values. demoProfile and spouseProfile
 * point at each other through spouseName and share a marriage date and mailing address, so an edit
 * to one usually needs the same edit to the other. demoProfiles returns the principal first, then
 * the spouse, then the single man.
 */
#include "Model/SampleData.h"

namespace {

// Sets only these five fields of the entry; every other field keeps the struct's default.
EmploymentEntry job(const char *occupation, const char *employer, const char *city, const char *country,
                    const char *from) {
    EmploymentEntry e;
    e.occupation = occupation;
    e.employer = employer;
    e.city = city;
    e.country = country;
    e.from = from;
    return e;
}

// The parameter `name` goes into `school`; the other six arguments fill the fields of the same
// name.
EducationEntry school(const char *field, const char *name, const char *city, const char *country,
                      const char *province, const char *from, const char *to) {
    EducationEntry e;
    e.field = field;
    e.school = name;
    e.city = city;
    e.country = country;
    e.province = province;
    e.from = from;
    e.to = to;
    return e;
}

// The sample clients' own answers: no to every yes/no question of the forms.
Background answeredNo() {
    Background b;
    // Each flag in this list of seventeen is set through its pointer, so one assignment covers all
    // of them; a YesNo flag left out of the list keeps its default instead of an answer.
    for (YesNo *answer : {&b.usedOtherName, &b.livedOtherCountry, &b.previouslyMarried, &b.languageTestTaken,
                          &b.hasNationalID, &b.hasUSPRCard, &b.hasEducation, &b.military, &b.govPosition, &b.criminal,
                          &b.medicalCondition, &b.refusedVisa, &b.overstayed, &b.previouslyApplied,
                          &b.tuberculosisContact, &b.violentOrganisation, &b.illTreatment})
        *answer = false;
    // Set apart from the loop, and to true, which agrees with each sample profile holding one
    // employment entry.
    b.currentlyEmployed = true;
    return b;
}

// The same address serves the principal and the spouse, who live together.
Address beijingAddress() {
    Address a;
    a.streetNo = "88";
    a.street = "Jianguo Road, Chaoyang District";
    a.city = "Beijing";
    a.province = "Beijing";
    a.postalCode = "100022";
    a.country = "China";
    return a;
}

// Mirrors demoProfile: its spouseName is the principal's name, and it has the same marriage date
// and address.
ClientProfile spouseProfile() {
    ClientProfile p;
    p.displayName = "李梅";
    p.nameNative = "李梅";
    p.name = {"LI", "MEI"};
    p.uci = "1122334455";
    p.sex = "F Female";
    p.dob = "1987-11-02";
    p.birthCity = "Shanghai";
    p.birthCountry = "China";
    p.citizenship = "China";
    // The four passport values are given by position, so they must follow the field order of the
    // passport type; the last one is computed on each call.
    p.passport = {"EB7654321", "China", "2023-06-18", relativeDateText(0, 5)};
    p.residence.country = "China";
    p.residence.status = "Citizen";
    p.mailing = beijingAddress();
    p.email = "limei@example.com";
    p.maritalStatus = "Married";
    p.spouseName = {"ZHANG", "SAN"};
    p.dateOfMarriage = "2012-05-20";
    p.nativeLanguage = "Chinese";
    p.ableToCommunicate = "English";
    p.serviceLanguage = "English";
    p.background = answeredNo();
    p.employment.push_back(job("Teacher", "Beijing No. 4 High School", "Beijing", "China", "2011-09"));
    p.education.push_back(
        school("English Education", "Shanghai Normal University", "Shanghai", "China", "Shanghai", "2006-09", "2010-07"));
    return p;
}

// An unmarried sample: it sets no spouse fields, and it builds its Chengdu address field by field
// instead of using beijingAddress.
ClientProfile singleProfile() {
    ClientProfile p;
    p.displayName = "王五";
    p.nameNative = "王五";
    p.name = {"WANG", "WU"};
    p.uci = "5566778899";
    p.sex = "M Male";
    p.dob = "1992-03-15";
    p.birthCity = "Chengdu";
    p.birthCountry = "China";
    p.citizenship = "China";
    p.passport = {"EC2468135", "China", "2024-01-09", relativeDateText(0, 7)};
    p.residence.country = "China";
    p.residence.status = "Citizen";
    p.mailing.streetNo = "16";
    p.mailing.street = "Renmin South Road";
    p.mailing.city = "Chengdu";
    p.mailing.province = "Sichuan";
    p.mailing.postalCode = "610041";
    p.mailing.country = "China";
    p.email = "wangwu@example.com";
    p.maritalStatus = "Single";
    p.nativeLanguage = "Chinese";
    p.ableToCommunicate = "English";
    p.serviceLanguage = "English";
    p.background = answeredNo();
    p.employment.push_back(job("Accountant", "Chengdu Accounting Partners", "Chengdu", "China", "2015-07"));
    p.education.push_back(
        school("Accounting", "Sichuan University", "Chengdu", "China", "Sichuan", "2010-09", "2014-06"));
    return p;
}

} // namespace

// The principal of the family sample; spouseName {"LI", "MEI"} matches spouseProfile's name.
ClientProfile demoProfile() {
    ClientProfile p;
    p.displayName = "张三";
    p.nameNative = "张三";
    p.name = {"ZHANG", "SAN"};
    p.uci = "1234567890";
    p.sex = "M Male";
    p.dob = "1985-06-15";
    p.birthCity = "Beijing";
    p.birthCountry = "China";
    p.citizenship = "China";
    p.passport = {"EA1234567", "China", "2022-04-01", relativeDateText(0, 8)};
    p.residence.country = "China";
    p.residence.status = "Citizen";
    p.mailing = beijingAddress();
    p.email = "zhangsan@example.com";
    p.maritalStatus = "Married";
    p.spouseName = {"LI", "MEI"};
    p.dateOfMarriage = "2012-05-20";
    p.nativeLanguage = "Chinese";
    p.ableToCommunicate = "English";
    p.serviceLanguage = "English";
    p.background = answeredNo();
    p.employment.push_back(job("Software Engineer", "Beijing Tech Co., Ltd.", "Beijing", "China", "2010-07"));
    p.education.push_back(
        school("Computer Science", "Tsinghua University", "Beijing", "China", "Beijing", "2003-09", "2007-07"));
    return p;
}

// A visit application: every work field stays empty, and both visit dates are computed on each
// call.
VisaApplication demoApplication() {
    VisaApplication a;
    a.kind = ApplicationKind::visit;
    a.program = "TRV";
    a.visaType = "Visitor Visa";
    a.purpose = "Tourism";
    a.visitFrom = relativeDateText(90, 0);
    a.visitTo = relativeDateText(180, 0);
    a.funds = "5000";
    a.contactName = "Emily Chen";
    a.contactAddress = "1055 West Georgia Street, Vancouver, BC V6E 3P3";
    return a;
}

// A work application: every visit field stays empty, and workProvince and workCity are kept as the
// code texts shown.
VisaApplication demoWorkApplication() {
    VisaApplication a;
    a.kind = ApplicationKind::work;
    a.program = "C11";
    a.workPermitType = "ELMO";
    a.employerName = "MAPLE NORTH TECHNOLOGIES INC.";
    a.employerAddress = "1200 West Pender Street, Vancouver, British Columbia V6E 2S9";
    a.workProvince = "11";
    a.workCity = "8634";
    a.workAddress = "1200 West Pender Street";
    a.jobTitle = "President";
    a.jobDuties = "Lead product strategy, manage operations and drive company growth in Canada";
    a.workFrom = relativeDateText(120, 0);
    a.workTo = relativeDateText(0, 3);
    a.lmia = "A9999999";
    return a;
}

// Builds each of the three anew, in this order: principal, spouse, single man.
std::vector<ClientProfile> demoProfiles() { return {demoProfile(), spouseProfile(), singleProfile()}; }
