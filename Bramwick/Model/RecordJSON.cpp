/*
 * Converts the member records (profile, application and case file) to and from JSON with
 * nlohmann::json. Encoders build objects field by field and print them indented, with sorted keys.
 * Decoders parse without exceptions and then read each field through the StrictJSON accessors
 * inside guarded, so a Failure or json exception from any field turns the whole record into none,
 * never a partial one. Keys added later are read with the later* helpers, which take an absent or
 * null key as empty.
 */
#include "Model/RecordJSON.h"

#include <cctype>

#include "Model/StrictJSON.h"

using nlohmann::json;

namespace {

using namespace StrictJSON;

// Keys added after the first files were written: absent is empty.
std::string laterText(const json &obj, const char *key) { return optionalText(obj, key).value_or(std::string()); }
// When the parent is not an object, or the key is absent or null, this gives one shared empty
// object, so the later* reads inside it find nothing. A present value of another type still goes
// through object().
const json &laterObject(const json &obj, const char *key) {
    static const json empty = json::object();
    if (!obj.is_object() || !obj.contains(key) || obj.at(key).is_null()) return empty;
    return object(obj, key);
}
// Works like laterObject, but with a shared empty array, so a loop over it runs zero times.
const json &laterArray(const json &obj, const char *key) {
    static const json empty = json::array();
    if (!obj.is_object() || !obj.contains(key) || obj.at(key).is_null()) return empty;
    return array(obj, key);
}

// A yes/no answer: true, false, or null (and absent) for not answered.
json answerJSON(const YesNo &a) { return a ? json(*a) : json(nullptr); }
// An absent or null key reads as not answered; any other value goes through flag.
YesNo readAnswer(const json &obj, const char *key) {
    if (!obj.contains(key) || obj.at(key).is_null()) return std::nullopt;
    return flag(obj, key);
}

std::string uuid(const json &obj, const char *key) {
    // The id is kept in canonical form, and a text that is not a 36-character UUID fails the whole
    // record.
    auto canonical = canonicalUUID(text(obj, key));
    if (!canonical) throw Failure{};
    return *canonical;
}

json nameJSON(const Name &n) { return {{"family", n.family}, {"given", n.given}}; }
// Both name parts are required keys here, unlike in readPreviousMarriage.
Name readName(const json &j) { return {text(j, "family"), text(j, "given")}; }

json addressJSON(const Address &a) {
    return {{"poBox", a.poBox},   {"apt", a.apt},           {"streetNo", a.streetNo},
            {"street", a.street}, {"city", a.city},         {"province", a.province},
            {"postalCode", a.postalCode}, {"country", a.country}, {"district", a.district}};
}
Address readAddress(const json &j) {
    Address a;
    a.poBox = text(j, "poBox");
    a.apt = text(j, "apt");
    a.streetNo = text(j, "streetNo");
    a.street = text(j, "street");
    a.city = text(j, "city");
    a.province = text(j, "province");
    a.postalCode = text(j, "postalCode");
    a.country = text(j, "country");
    // district is the only address key read as later; the eight others are required.
    a.district = laterText(j, "district");
    return a;
}

json residenceJSON(const Residence &r) {
    return {{"country", r.country}, {"status", r.status}, {"from", r.from}, {"to", r.to}, {"other", r.other}};
}
Residence readResidence(const json &j) {
    // Only "other" may be absent from a residence.
    return {text(j, "country"), text(j, "status"), text(j, "from"), text(j, "to"), laterText(j, "other")};
}

json phoneJSON(const Phone &p) {
    return {{"type", p.type}, {"countryCode", p.countryCode}, {"number", p.number}, {"ext", p.ext}};
}
Phone readPhone(const json &j) {
    // Every phone key is optional, and the profile passes laterObject's result, so a file without
    // phone objects reads as empty phones.
    return {laterText(j, "type"), laterText(j, "countryCode"), laterText(j, "number"), laterText(j, "ext")};
}

json previousMarriageJSON(const PreviousMarriage &m) {
    return {{"name", nameJSON(m.name)}, {"dob", m.dob}, {"relationship", m.relationship}, {"from", m.from}, {"to", m.to}};
}
PreviousMarriage readPreviousMarriage(const json &j) {
    // The name parts are read with laterText too, so an absent or empty previousMarriage gives
    // all-empty fields.
    const json &name = laterObject(j, "name");
    return {{laterText(name, "family"), laterText(name, "given")},
            laterText(j, "dob"),
            laterText(j, "relationship"),
            laterText(j, "from"),
            laterText(j, "to")};
}

template <class Doc> json documentJSON(const Doc &d) {
    return {{"number", d.number}, {"country", d.country}, {"issued", d.issued}, {"expires", d.expires}};
}
// The same four required keys serve both Passport and IDDoc, which also share documentJSON.
template <class Doc> Doc readDocument(const json &j) {
    Doc d;
    d.number = text(j, "number");
    d.country = text(j, "country");
    d.issued = text(j, "issued");
    d.expires = text(j, "expires");
    return d;
}

// A US card has only a number and an expiry, and both are required.
json usDocJSON(const USDoc &d) { return {{"number", d.number}, {"expires", d.expires}}; }
USDoc readUSDoc(const json &j) { return {text(j, "number"), text(j, "expires")}; }

json educationJSON(const EducationEntry &e) {
    return {{"id", e.id},           {"field", e.field},     {"school", e.school}, {"city", e.city},
            {"country", e.country}, {"province", e.province}, {"from", e.from},   {"to", e.to}};
}
// Copies of one prototype: decoding overwrites the id, so no fresh UUID is drawn per record.
EducationEntry readEducation(const json &j) {
    static const EducationEntry prototype;
    EducationEntry e = prototype;
    // An education entry has no optional keys: all eight, the id included, must be present.
    e.id = uuid(j, "id");
    e.field = text(j, "field");
    e.school = text(j, "school");
    e.city = text(j, "city");
    e.country = text(j, "country");
    e.province = text(j, "province");
    e.from = text(j, "from");
    e.to = text(j, "to");
    return e;
}

json employmentJSON(const EmploymentEntry &e) {
    return {{"id", e.id},     {"occupation", e.occupation}, {"employer", e.employer},
            {"city", e.city}, {"country", e.country},       {"province", e.province},
            {"from", e.from}, {"to", e.to}};
}
EmploymentEntry readEmployment(const json &j) {
    static const EmploymentEntry prototype;
    EmploymentEntry e = prototype;
    e.id = uuid(j, "id");
    e.occupation = text(j, "occupation");
    e.employer = text(j, "employer");
    e.city = text(j, "city");
    e.country = text(j, "country");
    // Only province and to may be absent from an employment entry.
    e.province = laterText(j, "province");
    e.from = text(j, "from");
    e.to = laterText(j, "to");
    return e;
}

// X-macro lists: each name is both the struct field and the JSON key, so the writer and the reader
// spell every key the same way.
#define BW_BACKGROUND_ANSWERS(X)                                                                             \
    X(usedOtherName) X(livedOtherCountry) X(previouslyMarried) X(languageTestTaken) X(hasNationalID)        \
    X(hasUSPRCard) X(hasEducation) X(currentlyEmployed) X(military) X(govPosition) X(criminal)              \
    X(medicalCondition) X(refusedVisa) X(overstayed) X(previouslyApplied) X(tuberculosisContact)            \
    X(violentOrganisation) X(illTreatment)
// Details are free text, written as strings; an older file without them reads them as empty.
#define BW_BACKGROUND_DETAILS(X) X(medicalDetails) X(refusalDetails) X(criminalDetails) X(militaryDetails)

json backgroundJSON(const Background &b) {
    json j = json::object();
// Unanswered questions are written as null, not left out.
#define X(f) j[#f] = answerJSON(b.f);
    BW_BACKGROUND_ANSWERS(X)
#undef X
#define X(f) j[#f] = b.f;
    BW_BACKGROUND_DETAILS(X)
#undef X
    return j;
}
Background readBackground(const json &j) {
    // Answers missing from an older file read as not answered.
    if (!j.is_object()) throw Failure{};
    Background b;
#define X(f) b.f = readAnswer(j, #f);
    BW_BACKGROUND_ANSWERS(X)
#undef X
#define X(f) b.f = laterText(j, #f);
    BW_BACKGROUND_DETAILS(X)
#undef X
    return b;
}

// Turns a Failure or any nlohmann exception into none; other exceptions pass through.
template <class T, class F> std::optional<T> guarded(F &&f) {
    try {
        // f returns a plain T, which converts to optional<T>.
        return f();
    } catch (const Failure &) {
        return std::nullopt;
    } catch (const json::exception &) {
        return std::nullopt;
    }
}

template <class T, class F> std::optional<T> decodeText(std::string_view textIn, F &&fromJSON) {
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    json j = json::parse(textIn.begin(), textIn.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return fromJSON(j);
}

} // namespace

std::optional<std::string> canonicalUUID(std::string_view t) {
    // Accepts exactly 8-4-4-4-12 hex digits with hyphens. Letters are upper-cased, so "abcdef01-…"
    // and "ABCDEF01-…" read as the same id. Braces, spaces or missing hyphens fail.
    if (t.size() != 36) return std::nullopt;
    std::string out(t);
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        } else {
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

json toJSON(const ClientProfile &p) {
    json j = json::object();
    j["id"] = p.id;
    j["displayName"] = p.displayName;
    j["name"] = nameJSON(p.name);
    j["aliasName"] = nameJSON(p.aliasName);
    j["nameNative"] = p.nameNative;
    j["uci"] = p.uci;
    j["sex"] = p.sex;
    j["dob"] = p.dob;
    j["birthCity"] = p.birthCity;
    j["birthCountry"] = p.birthCountry;
    j["citizenship"] = p.citizenship;
    j["passport"] = documentJSON(p.passport);
    j["nationalID"] = documentJSON(p.nationalID);
    j["usCard"] = usDocJSON(p.usCard);
    j["residence"] = residenceJSON(p.residence);
    // Lists are written as arrays even when empty, so the required employment and education arrays
    // are always there.
    json previous = json::array();
    for (const auto &r : p.previousResidences) previous.push_back(residenceJSON(r));
    j["previousResidences"] = std::move(previous);
    j["sameAsCOR"] = p.sameAsCOR;
    j["applyingFrom"] = residenceJSON(p.applyingFrom);
    j["mailing"] = addressJSON(p.mailing);
    j["residential"] = addressJSON(p.residential);
    j["residentialSameAsMailing"] = p.residentialSameAsMailing;
    j["phone"] = phoneJSON(p.phone);
    j["altPhone"] = phoneJSON(p.altPhone);
    j["fax"] = phoneJSON(p.fax);
    j["email"] = p.email;
    j["maritalStatus"] = p.maritalStatus;
    j["spouseName"] = nameJSON(p.spouseName);
    j["dateOfMarriage"] = p.dateOfMarriage;
    j["previousMarriage"] = previousMarriageJSON(p.previousMarriage);
    j["nativeLanguage"] = p.nativeLanguage;
    j["ableToCommunicate"] = p.ableToCommunicate;
    j["mostAtEase"] = p.mostAtEase;
    j["serviceLanguage"] = p.serviceLanguage;
    json employment = json::array();
    for (const auto &e : p.employment) employment.push_back(employmentJSON(e));
    j["employment"] = std::move(employment);
    json education = json::array();
    for (const auto &e : p.education) education.push_back(educationJSON(e));
    j["education"] = std::move(education);
    j["background"] = backgroundJSON(p.background);
    return j;
}

std::optional<ClientProfile> profileFromJSON(const json &j) {
    return guarded<ClientProfile>([&] {
        // A top-level value that is not an object fails before any field is read.
        if (!j.is_object()) throw Failure{};
        // Fields are decoded over a copy of one default profile built once, so the default
        // construction is not repeated for each decode.
        static const ClientProfile prototype;
        ClientProfile p = prototype;
        // A missing or malformed id fails the profile; there is no fallback id.
        p.id = uuid(j, "id");
        p.displayName = text(j, "displayName");
        p.name = readName(object(j, "name"));
        p.aliasName = readName(object(j, "aliasName"));
        p.nameNative = text(j, "nameNative");
        p.uci = text(j, "uci");
        p.sex = text(j, "sex");
        p.dob = text(j, "dob");
        p.birthCity = text(j, "birthCity");
        p.birthCountry = text(j, "birthCountry");
        p.citizenship = text(j, "citizenship");
        p.passport = readDocument<Passport>(object(j, "passport"));
        p.nationalID = readDocument<IDDoc>(object(j, "nationalID"));
        p.usCard = readUSDoc(object(j, "usCard"));
        p.residence = readResidence(object(j, "residence"));
        // previousResidences may be absent or null, but each element must be a full residence.
        for (const auto &r : laterArray(j, "previousResidences")) p.previousResidences.push_back(readResidence(r));
        // sameAsCOR and residentialSameAsMailing are required booleans.
        p.sameAsCOR = flag(j, "sameAsCOR");
        // When applyingFrom is absent or null it keeps the prototype's residence; when present it
        // must be a complete object.
        if (j.contains("applyingFrom") && !j.at("applyingFrom").is_null())
            p.applyingFrom = readResidence(object(j, "applyingFrom"));
        p.mailing = readAddress(object(j, "mailing"));
        p.residential = readAddress(object(j, "residential"));
        p.residentialSameAsMailing = flag(j, "residentialSameAsMailing");
        p.phone = readPhone(laterObject(j, "phone"));
        p.altPhone = readPhone(laterObject(j, "altPhone"));
        p.fax = readPhone(laterObject(j, "fax"));
        p.email = text(j, "email");
        p.maritalStatus = text(j, "maritalStatus");
        p.spouseName = readName(object(j, "spouseName"));
        p.dateOfMarriage = text(j, "dateOfMarriage");
        p.previousMarriage = readPreviousMarriage(laterObject(j, "previousMarriage"));
        p.nativeLanguage = text(j, "nativeLanguage");
        p.ableToCommunicate = text(j, "ableToCommunicate");
        p.mostAtEase = laterText(j, "mostAtEase");
        p.serviceLanguage = text(j, "serviceLanguage");
        // employment and education are required arrays, and one entry with a bad id fails the
        // whole profile.
        for (const auto &e : array(j, "employment")) p.employment.push_back(readEmployment(e));
        for (const auto &e : array(j, "education")) p.education.push_back(readEducation(e));
        // background must be an object, though the answers in it may be absent.
        p.background = readBackground(object(j, "background"));
        return p;
    });
}

json toJSON(const VisaApplication &a) {
    json j = json::object();
    // kind is stored as text and decoded with applicationKindFromText.
    j["kind"] = applicationKindText(a.kind);
    j["program"] = a.program;
    j["visaType"] = a.visaType;
    j["purpose"] = a.purpose;
    j["purposeOther"] = a.purposeOther;
    j["visitFrom"] = a.visitFrom;
    j["visitTo"] = a.visitTo;
    j["funds"] = a.funds;
    j["contactName"] = a.contactName;
    j["contactRelationship"] = a.contactRelationship;
    j["contactAddress"] = a.contactAddress;
    j["contact2Name"] = a.contact2Name;
    j["contact2Relationship"] = a.contact2Relationship;
    j["contact2Address"] = a.contact2Address;
    j["workPermitType"] = a.workPermitType;
    j["employerName"] = a.employerName;
    j["employerAddress"] = a.employerAddress;
    j["workProvince"] = a.workProvince;
    j["workCity"] = a.workCity;
    j["workAddress"] = a.workAddress;
    j["jobTitle"] = a.jobTitle;
    j["jobDuties"] = a.jobDuties;
    j["workFrom"] = a.workFrom;
    j["workTo"] = a.workTo;
    j["lmia"] = a.lmia;
    j["extraForms"] = a.extraForms;
    // The key always holds an array, which applicationFromJSON reads with array().
    if (a.extraForms.empty()) j["extraForms"] = json::array();
    return j;
}

std::optional<VisaApplication> applicationFromJSON(const json &j) {
    return guarded<VisaApplication>([&] {
        if (!j.is_object()) throw Failure{};
        // Unlike the profile, the application decodes into a freshly constructed default.
        VisaApplication a;
        // An unknown kind text fails the whole application.
        auto kind = applicationKindFromText(text(j, "kind"));
        if (!kind) throw Failure{};
        a.kind = *kind;
        a.program = text(j, "program");
        a.visaType = text(j, "visaType");
        a.purpose = text(j, "purpose");
        // purposeOther, contactRelationship and the second contact's three keys may be absent; all
        // the other keys are required.
        a.purposeOther = laterText(j, "purposeOther");
        a.visitFrom = text(j, "visitFrom");
        a.visitTo = text(j, "visitTo");
        a.funds = text(j, "funds");
        a.contactName = text(j, "contactName");
        a.contactRelationship = laterText(j, "contactRelationship");
        a.contactAddress = text(j, "contactAddress");
        a.contact2Name = laterText(j, "contact2Name");
        a.contact2Relationship = laterText(j, "contact2Relationship");
        a.contact2Address = laterText(j, "contact2Address");
        a.workPermitType = text(j, "workPermitType");
        a.employerName = text(j, "employerName");
        a.employerAddress = text(j, "employerAddress");
        a.workProvince = text(j, "workProvince");
        a.workCity = text(j, "workCity");
        a.workAddress = text(j, "workAddress");
        a.jobTitle = text(j, "jobTitle");
        a.jobDuties = text(j, "jobDuties");
        a.workFrom = text(j, "workFrom");
        a.workTo = text(j, "workTo");
        a.lmia = text(j, "lmia");
        for (const auto &f : array(j, "extraForms")) {
            // Every extra form must be a string; a single number in the list fails the
            // application.
            if (!f.is_string()) throw Failure{};
            a.extraForms.push_back(f.get<std::string>());
        }
        return a;
    });
}

json toJSON(const CaseFile &c) {
    json members = json::array();
    for (const auto &m : c.members)
        members.push_back({{"folderName", m.folderName}, {"role", memberRoleText(m.role)}});
    return {{"members", std::move(members)}};
}

std::optional<CaseFile> caseFileFromJSON(const json &j) {
    return guarded<CaseFile>([&] {
        if (!j.is_object()) throw Failure{};
        CaseFile c;
        // members is required; each entry needs a folder name and a known role, or the whole case
        // file fails.
        for (const auto &m : array(j, "members")) {
            MemberRecord r;
            r.folderName = text(m, "folderName");
            auto role = memberRoleFromText(text(m, "role"));
            if (!role) throw Failure{};
            r.role = *role;
            c.members.push_back(std::move(r));
        }
        return c;
    });
}

std::string prettyJSONText(const json &j) {
    // nlohmann objects keep their members sorted by key; invalid UTF-8 is replaced, never thrown.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string encodeProfile(const ClientProfile &p) { return prettyJSONText(toJSON(p)); }
std::string encodeApplication(const VisaApplication &a) { return prettyJSONText(toJSON(a)); }
std::string encodeCaseFile(const CaseFile &c) { return prettyJSONText(toJSON(c)); }

// Text that is not JSON and JSON that is not a valid profile both give none.
std::optional<ClientProfile> decodeProfile(std::string_view t) {
    return decodeText<ClientProfile>(t, [](const json &j) { return profileFromJSON(j); });
}
std::optional<VisaApplication> decodeApplication(std::string_view t) {
    return decodeText<VisaApplication>(t, [](const json &j) { return applicationFromJSON(j); });
}
std::optional<CaseFile> decodeCaseFile(std::string_view t) {
    return decodeText<CaseFile>(t, [](const json &j) { return caseFileFromJSON(j); });
}
