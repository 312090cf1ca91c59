/*
 * Maps a dumped PDF's values back to applicant records. recognizeForm scores each catalogue form
 * by how many of its schema paths the dump contains. splitDumpedValues then sorts the dump into
 * concept values and the form's own values. recordsFromConcepts builds a profile and a visit
 * application from those concept values, using joinDate, joinMonth and the two yes/no readers to
 * put split form pieces back into single record fields. The overloads without a schema source or a
 * schema read formCatalog and SchemaCache.
 */
#include "Forms/FormRecognition.h"

#include <cstdio>
#include <set>

#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"

namespace {

// Paths listed twice in a schema collapse here, so each counts once when a dump is scored.
std::set<std::string> schemaPaths(const std::vector<BWFieldSpec> &schema) {
    std::set<std::string> paths;
    for (const BWFieldSpec &spec : schema) paths.insert(spec.path);
    return paths;
}

// A whole decimal number with an optional sign; 0 for anything else (an overflow included).
long long wholeNumber(const std::string &text) {
    std::size_t i = 0;
    bool negative = false;
    // A lone sign leaves nothing to read and gives 0 at the next check; "-7" gives -7 and "+7"
    // gives 7.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        const int digit = text[i] - '0';
        // Stops before value*10+digit would pass the largest long long. For value
        // 922337203685477580 and digit 8, the right side is 922337203685477579, so the function
        // returns 0. With digit 7 it is ...580, and the value reaches exactly the maximum.
        if (value > (9223372036854775807LL - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string twoDigits(const std::string &text) {
    char buffer[32];
    // %02lld pads to at least two characters: "3" gives "03", "12" stays "12", "abc" gives "00",
    // and "-3" gives "-3". Thirty-two bytes hold any long long.
    std::snprintf(buffer, sizeof buffer, "%02lld", wholeNumber(text));
    return buffer;
}

}  // namespace

std::optional<FormMapping> recognizeForm(const DumpedValues &dumped, const std::vector<FormMapping> &catalog,
                                         const SchemaSource &schemaOf) {
    const FormMapping *best = nullptr;
    int bestCount = 0;
    for (const FormMapping &form : catalog) {
        int shared = 0;
        for (const std::string &path : schemaPaths(schemaOf(form.id)))
            if (dumped.count(path)) ++shared;
        // Only a strictly greater count replaces the best, so on a tie the earlier form stays. The
        // first form is taken even with no shared path and is rejected only by the threshold
        // below.
        if (!best || shared > bestCount) {
            best = &form;
            bestCount = shared;
        }
    }
    // best is null only when the catalogue is empty.
    if (!best || bestCount < kMinSharedPaths) return std::nullopt;
    return *best;
}

std::optional<FormMapping> recognizeForm(const DumpedValues &dumped) {
    return recognizeForm(dumped, formCatalog(), [](const std::string &id) { return SchemaCache::lookup(id); });
}

std::pair<ConceptMap, FormValues> splitDumpedValues(const FormMapping &mapping, const DumpedValues &dumped,
                                                    const std::vector<BWFieldSpec> &schema) {
    const std::set<std::string> paths = schemaPaths(schema);
    ConceptMap concepts;
    FormValues own;
    for (const auto &[path, value] : dumped) {
        // Empty values are skipped before either map is touched. This way an empty value under the
        // first-sorting path does not block a later path's value for the same key.
        if (value.empty()) continue;
        if (auto mapped = mapping.fields.find(path); mapped != mapping.fields.end())
            concepts.emplace(mapped->second, value);  // keeps the first path's value
        else if (paths.count(path))
            own.emplace(path, value);
    }
    return {std::move(concepts), std::move(own)};
}

std::pair<ConceptMap, FormValues> splitDumpedValues(const FormMapping &mapping, const DumpedValues &dumped) {
    return splitDumpedValues(mapping, dumped, SchemaCache::lookup(mapping.id));
}

// "Y", "1", "yes", "true" are yes, "N", "0", "no", "false" no; anything else (an empty field) is no
// answer.
YesNo answerValue(const ConceptMap &concepts, const std::string &key) {
    auto it = concepts.find(key);
    // An absent or empty key is no answer, not "no".
    if (it == concepts.end() || it->second.empty()) return std::nullopt;
    std::string lower = it->second;
    // The lowercasing covers ASCII letters only, so "YES" and "True" count while other bytes stay
    // as they are.
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lower == "y" || lower == "1" || lower == "yes" || lower == "true") return true;
    if (lower == "n" || lower == "0" || lower == "no" || lower == "false") return false;
    return std::nullopt;
}

bool yesNoValue(const ConceptMap &concepts, const std::string &key, bool fallback) {
    auto it = concepts.find(key);
    // Unlike answerValue, a text that is not recognised gives false, not unknown. Only an absent
    // or empty key gives the fallback.
    if (it == concepts.end() || it->second.empty()) return fallback;
    const std::string &v = it->second;
    if (v == "Y" || v == "1") return true;
    std::string lower = v;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower == "yes" || lower == "true";
}

std::string joinDate(const std::string &year, const std::string &month, const std::string &day) {
    // A missing piece gives an empty text rather than a partial date. The year is used as given,
    // and only month and day are padded: ("1990", "3", "7") gives "1990-03-07".
    if (year.empty() || month.empty() || day.empty()) return {};
    return year + "-" + twoDigits(month) + "-" + twoDigits(day);
}

std::string joinMonth(const std::string &year, const std::string &month) {
    if (year.empty() || month.empty()) return {};
    return year + "-" + twoDigits(month);
}

std::pair<ClientProfile, VisaApplication> recordsFromConcepts(const ConceptMap &c) {
    // Every absent key reads as an empty text, so a record field whose concept is missing stays
    // empty.
    auto v = [&c](const char *key) {
        auto it = c.find(key);
        return it == c.end() ? std::string() : it->second;
    };
    ClientProfile p;
    p.uci = v("uci");
    p.sex = v("sex");
    p.birthCity = v("birth.city");
    p.birthCountry = v("birth.country");
    p.citizenship = v("citizenship");
    p.email = v("email");
    p.name = {v("name.family"), v("name.given")};
    p.aliasName = {v("alias.family"), v("alias.given")};
    p.dob = joinDate(v("dob.year"), v("dob.month"), v("dob.day"));
    // Reads the five residence pieces under a prefix; "residence." reads "residence.country",
    // "residence.status" and so on.
    auto residence = [&v](const std::string &prefix) {
        return Residence{v((prefix + "country").c_str()), v((prefix + "status").c_str()), v((prefix + "from").c_str()),
                         v((prefix + "to").c_str()), v((prefix + "other").c_str())};
    };
    p.residence = residence("residence.");
    for (const char *row : {"prevCOR1.", "prevCOR2."}) {
        Residence r = residence(row);
        // A previous-residence row equal to a default Residence is not added, so an empty prevCOR1
        // lets prevCOR2 become the first entry.
        if (!(r == Residence{})) p.previousResidences.push_back(std::move(r));
    }
    p.applyingFrom = residence("applying.");
    // When the key is absent, residence counts as the same as the country of residence.
    p.sameAsCOR = yesNoValue(c, "sameAsCOR", true);
    p.serviceLanguage = v("serviceLanguage");
    p.maritalStatus = v("maritalStatus");
    p.nativeLanguage = v("nativeLanguage");
    p.ableToCommunicate = v("ableToCommunicate");
    p.spouseName = {v("spouse.family"), v("spouse.given")};
    p.dateOfMarriage = v("marriage.date");
    p.previousMarriage = {{v("prevSpouse.family"), v("prevSpouse.given")},
                          joinDate(v("prevSpouse.dob.year"), v("prevSpouse.dob.month"), v("prevSpouse.dob.day")),
                          v("prevMarriage.type"),
                          v("prevMarriage.from"),
                          v("prevMarriage.to")};
    p.mostAtEase = v("mostAtEase");
    p.passport = {v("passport.number"), v("passport.country"), v("passport.issued"), v("passport.expires")};
    p.nationalID = {v("natID.number"), v("natID.country"), v("natID.issued"), v("natID.expires")};
    p.usCard = {v("usCard.number"), v("usCard.expires")};
    p.mailing = {v("mailing.poBox"), v("mailing.apt"),      v("mailing.streetNo"),   v("mailing.street"),
                 v("mailing.city"),  v("mailing.province"), v("mailing.postalCode"), v("mailing.country")};
    // The residential address takes no PO box concept, so its first brace value is empty. The
    // district of both addresses is set separately below.
    p.residential = {"",
                     v("residential.apt"),
                     v("residential.streetNo"),
                     v("residential.street"),
                     v("residential.city"),
                     v("residential.province"),
                     v("residential.postalCode"),
                     v("residential.country")};
    p.residentialSameAsMailing = yesNoValue(c, "residentialSameAsMailing", true);
    p.mailing.district = v("mailing.district");
    p.residential.district = v("residential.district");
    auto phone = [&v](const std::string &prefix) {
        Phone ph{v((prefix + "type").c_str()), v((prefix + "countryCode").c_str()), v((prefix + "intl").c_str()),
                 v((prefix + "ext").c_str())};
        // The three North American pieces are concatenated. When any is present, the result
        // replaces the number, and an empty country code becomes "1": area "416", exchange "555"
        // and line "0100" give "4165550100".
        const std::string northAmerican = v((prefix + "area").c_str()) + v((prefix + "exchange").c_str()) +
                                          v((prefix + "line").c_str());
        if (!northAmerican.empty()) {
            ph.number = northAmerican;
            if (ph.countryCode.empty()) ph.countryCode = "1";
        }
        return ph;
    };
    p.phone = phone("phone.");
    p.altPhone = phone("altPhone.");
    p.fax = phone("fax.");

    // Rows that are not blank are appended in order, so a blank emp2 lets emp3 become the second
    // entry.
    for (const char *row : {"emp.", "emp2.", "emp3."}) {
        auto at = [&v, row](const char *key) { return v((std::string(row) + key).c_str()); };
        EmploymentEntry job;
        job.occupation = at("occupation");
        job.employer = at("employer");
        job.city = at("city");
        job.country = at("country");
        job.province = at("province");
        job.from = joinMonth(at("from.year"), at("from.month"));
        job.to = joinMonth(at("to.year"), at("to.month"));
        if (!isBlank(job)) p.employment.push_back(std::move(job));
    }

    EducationEntry school;
    school.field = v("edu.field");
    school.school = v("edu.school");
    school.city = v("edu.city");
    school.country = v("edu.country");
    school.province = v("edu.province");
    school.from = joinMonth(v("edu.from.year"), v("edu.from.month"));
    school.to = joinMonth(v("edu.to.year"), v("edu.to.month"));
    if (!isBlank(school)) p.education.push_back(std::move(school));

    Background &b = p.background;
// Each use reads the concept "bg.<member>" into the member of that name through answerValue;
// BW_ANSWER(criminal) reads "bg.criminal". A text that is not recognised leaves the answer unset
// rather than false.
#define BW_ANSWER(field) b.field = answerValue(c, "bg." #field);
    BW_ANSWER(usedOtherName) BW_ANSWER(livedOtherCountry) BW_ANSWER(previouslyMarried) BW_ANSWER(languageTestTaken)
    BW_ANSWER(hasNationalID) BW_ANSWER(hasUSPRCard) BW_ANSWER(hasEducation) BW_ANSWER(currentlyEmployed)
    BW_ANSWER(military) BW_ANSWER(govPosition) BW_ANSWER(criminal) BW_ANSWER(medicalCondition)
    BW_ANSWER(refusedVisa) BW_ANSWER(overstayed) BW_ANSWER(previouslyApplied) BW_ANSWER(tuberculosisContact)
    BW_ANSWER(violentOrganisation) BW_ANSWER(illTreatment)
#undef BW_ANSWER
    b.medicalDetails = v("bg.medicalDetails");
    b.refusalDetails = v("bg.refusalDetails");
    b.criminalDetails = v("bg.criminalDetails");
    b.militaryDetails = v("bg.militaryDetails");

    VisaApplication a;  // kind visit, no program, no extra forms
    a.visaType = v("app.visaType");
    a.purpose = v("app.purpose");
    a.purposeOther = v("app.purposeOther");
    a.visitFrom = v("app.visit.from");
    a.visitTo = v("app.visit.to");
    a.funds = v("app.funds");
    a.contactName = v("app.contact.name");
    a.contactRelationship = v("app.contact.relationship");
    a.contactAddress = v("app.contact.address");
    a.contact2Name = v("app.contact2.name");
    a.contact2Relationship = v("app.contact2.relationship");
    a.contact2Address = v("app.contact2.address");
    a.workPermitType = v("app.workPermitType");
    a.employerName = v("app.employerName");
    a.employerAddress = v("app.employerAddress");
    a.workProvince = v("app.workProvince");
    a.workCity = v("app.workCity");
    a.workAddress = v("app.workAddress");
    a.jobTitle = v("app.jobTitle");
    a.jobDuties = v("app.jobDuties");
    a.workFrom = v("app.workFrom");
    a.workTo = v("app.workTo");
    a.lmia = v("app.lmia");
    return {std::move(p), std::move(a)};
}
