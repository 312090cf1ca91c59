/*
 * Reads the import JSON text into ImportedRecords. importJSONBody trims it and strips a
 * surrounding code fence, and parseImportJSON checks that what remains is well-formed UTF-8.
 * decodeProfileImport then parses it with nlohmann::json and reads it strictly into the
 * ProfileImport types, whose members are optional. In those types, an absent key and JSON null
 * both mean "not given", and a wrong type throws DecodeFailure naming the dotted path.
 * recordsFromImport finally copies only the given values into a fresh ClientProfile and
 * VisaApplication. importJSONText puts a prefix on any failure message.
 */
#include "Import/ProfileImport.h"

#include <cstdint>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// ---- UTF-8 ----

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// bytes there are not one (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decodeUTF8(std::string_view s, char32_t *cp) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    // A byte below 0x80 is a whole character by itself.
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t value;
    char32_t min;
    // The lead byte gives the length (110xxxxx two, 1110xxxx three, 11110xxx four), and min is the
    // smallest code point that needs that length. For example, C0 80 decodes to 0, which is below
    // 0x80, so this overlong form is rejected.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, value = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, value = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, value = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a byte from F8 upward cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the input is not a character.
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Each following byte must be 10xxxxxx, and its six low bits are appended to the value.
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // For example, ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 decodes to 0x110000,
    // above the limit; both return 0.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return len;
}

// Walks the input one whole sequence at a time; an empty string counts as valid.
bool isValidUTF8(std::string_view s) {
    char32_t cp;
    while (!s.empty()) {
        const std::size_t n = decodeUTF8(s, &cp);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

// White space and line breaks: the Unicode separators (Zs, Zl, Zp), U+0009...U+000D and U+0085.
bool isSpaceOrLineBreak(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Trims whole characters only; bytes that are not UTF-8 stop the trimming where they stand.
std::string_view trimmed(std::string_view s) {
    char32_t cp;
    while (!s.empty()) {
        const std::size_t n = decodeUTF8(s, &cp);
        if (n == 0 || !isSpaceOrLineBreak(cp)) break;
        s.remove_prefix(n);
    }
    // To find where the last character starts, this steps back over at most three continuation
    // bytes. For "a" followed by U+3000 (E3 80 80), start lands on E3, the decode length 3 matches
    // the tail, and the space is removed. A tail that is not exactly one character stops the
    // trimming.
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        const std::string_view last = s.substr(start);
        if (decodeUTF8(last, &cp) != last.size() || !isSpaceOrLineBreak(cp)) break;
        s.remove_suffix(last.size());
    }
    return s;
}

// ---- strict decoding ----

struct DecodeFailure {
    std::string description;
};

// Every type not listed, the numbers among them, is named as a number.
std::string typeName(const json &v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "布尔值";
    case json::value_t::string: return "字符串";
    case json::value_t::array: return "数组";
    case json::value_t::object: return "对象";
    default: return "数字";
    }
}

// The DecodeFailure is caught in decodeProfileImport, and its text becomes the error shown.
[[noreturn]] void wrongType(const std::string &at, const char *expected, const json &v) {
    throw DecodeFailure{"字段 " + at + " 应为" + expected + "，实际为" + typeName(v)};
}

// Top-level keys have an empty parent, so the path reads "sex" rather than ".sex", while nested
// keys read like "passport.number".
std::string memberPath(const std::string &parent, const char *key) {
    return parent.empty() ? std::string(key) : parent + "." + key;
}

// The member's value, or null when it is absent or JSON null (both "not given").
const json *given(const json &obj, const char *key) {
    // Each caller passes an object: the top level is checked in readProfileImport, nested records
    // in record, and list elements in list.
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

// An empty string is a given value, distinct from an absent one.
std::optional<std::string> text(const json &obj, const std::string &at, const char *key) {
    const json *v = given(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(memberPath(at, key), "字符串", *v);
    return v->get<std::string>();
}

std::optional<bool> flag(const json &obj, const std::string &at, const char *key) {
    const json *v = given(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(memberPath(at, key), " true 或 false", *v);
    return v->get<bool>();
}

// The record at obj[key] read by `read`, or none when not given.
template <class Record, class Read>
std::optional<Record> record(const json &obj, const std::string &at, const char *key, Read read) {
    // The full path is passed down to read, so a nested error names, for example,
    // "previousMarriage.name.family".
    const json *v = given(obj, key);
    if (!v) return std::nullopt;
    const std::string path = memberPath(at, key);
    if (!v->is_object()) wrongType(path, "对象", *v);
    return read(*v, path);
}

NameI readName(const json &j, const std::string &at) { return {text(j, at, "family"), text(j, at, "given")}; }

DocumentI readDocument(const json &j, const std::string &at) {
    return {text(j, at, "number"), text(j, at, "country"), text(j, at, "issued"), text(j, at, "expires")};
}

USDocI readUSDoc(const json &j, const std::string &at) { return {text(j, at, "number"), text(j, at, "expires")}; }

ResidenceI readResidence(const json &j, const std::string &at) {
    return {text(j, at, "country"), text(j, at, "status"), text(j, at, "from"), text(j, at, "to"), text(j, at, "other")};
}

AddressI readAddress(const json &j, const std::string &at) {
    return {text(j, at, "poBox"), text(j, at, "apt"),        text(j, at, "streetNo"),
            text(j, at, "street"), text(j, at, "city"),      text(j, at, "province"),
            text(j, at, "postalCode"), text(j, at, "country"), text(j, at, "district")};
}

PhoneI readPhone(const json &j, const std::string &at) {
    return {text(j, at, "type"), text(j, at, "countryCode"), text(j, at, "number"), text(j, at, "ext")};
}

PreviousMarriageI readPreviousMarriage(const json &j, const std::string &at) {
    return {record<NameI>(j, at, "name", readName), text(j, at, "dob"), text(j, at, "relationship"),
            text(j, at, "from"), text(j, at, "to")};
}

EmploymentI readEmployment(const json &j, const std::string &at) {
    return {text(j, at, "occupation"), text(j, at, "employer"), text(j, at, "city"), text(j, at, "country"),
            text(j, at, "province"),   text(j, at, "from"),     text(j, at, "to")};
}

EducationI readEducation(const json &j, const std::string &at) {
    return {text(j, at, "field"),    text(j, at, "school"), text(j, at, "city"), text(j, at, "country"),
            text(j, at, "province"), text(j, at, "from"),   text(j, at, "to")};
}

// Each name serves both as the JSON key (#f) and as the member on both sides. recordsFromImport
// expands the same lists, so a name added here is both read and copied. The answers are booleans,
// while the details and application fields are strings.
#define BW_IMPORT_ANSWERS(X)                                                                                 \
    X(usedOtherName) X(livedOtherCountry) X(previouslyMarried) X(languageTestTaken) X(hasNationalID)        \
    X(hasUSPRCard) X(hasEducation) X(currentlyEmployed) X(military) X(govPosition) X(criminal)              \
    X(medicalCondition) X(refusedVisa) X(overstayed) X(previouslyApplied) X(tuberculosisContact)            \
    X(violentOrganisation) X(illTreatment)
#define BW_IMPORT_DETAILS(X) X(medicalDetails) X(refusalDetails) X(criminalDetails) X(militaryDetails)
#define BW_IMPORT_APPLICATION_TEXTS(X)                                                                       \
    X(visaType) X(purpose) X(purposeOther) X(visitFrom) X(visitTo) X(funds) X(contactName)                  \
    X(contactRelationship) X(contactAddress) X(contact2Name) X(contact2Relationship) X(contact2Address)     \
    X(workPermitType) X(employerName) X(employerAddress) X(workProvince) X(workCity) X(workAddress)         \
    X(jobTitle) X(jobDuties) X(workFrom) X(workTo) X(lmia)

BackgroundI readBackground(const json &j, const std::string &at) {
    BackgroundI b;
#define X(f) b.f = flag(j, at, #f);
    BW_IMPORT_ANSWERS(X)
#undef X
#define X(f) b.f = text(j, at, #f);
    BW_IMPORT_DETAILS(X)
#undef X
    return b;
}

ApplicationI readApplication(const json &j, const std::string &at) {
    ApplicationI a;
#define X(f) a.f = text(j, at, #f);
    BW_IMPORT_APPLICATION_TEXTS(X)
#undef X
    return a;
}

// The list at obj[key], each element an object read by `read`, or none when not given.
template <class Row, class Read>
std::optional<std::vector<Row>> list(const json &obj, const char *key, Read read) {
    const json *v = given(obj, key);
    if (!v) return std::nullopt;
    // Lists exist only at the top level, so the key alone is the path, and elements are named like
    // "employment[2]".
    if (!v->is_array()) wrongType(key, "数组", *v);
    std::vector<Row> rows;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json &element = (*v)[i];
        const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
        if (!element.is_object()) wrongType(path, "对象", element);
        rows.push_back(read(element, path));
    }
    return rows;
}

ProfileImport readProfileImport(const json &j) {
    // The object check comes before any key is read; top is empty so that every path starts at the
    // key itself.
    if (!j.is_object()) throw DecodeFailure{"JSON 顶层应为对象，实际为" + typeName(j)};
    const std::string top;
    ProfileImport p;
    p.displayName = text(j, top, "displayName");
    p.familyName = text(j, top, "familyName");
    p.givenName = text(j, top, "givenName");
    p.aliasName = record<NameI>(j, top, "aliasName", readName);
    p.nameNative = text(j, top, "nameNative");
    p.uci = text(j, top, "uci");
    p.sex = text(j, top, "sex");
    p.dob = text(j, top, "dob");
    p.birthCity = text(j, top, "birthCity");
    p.birthCountry = text(j, top, "birthCountry");
    p.citizenship = text(j, top, "citizenship");
    p.email = text(j, top, "email");
    p.maritalStatus = text(j, top, "maritalStatus");
    p.spouseName = record<NameI>(j, top, "spouseName", readName);
    p.dateOfMarriage = text(j, top, "dateOfMarriage");
    p.previousMarriage = record<PreviousMarriageI>(j, top, "previousMarriage", readPreviousMarriage);
    p.nativeLanguage = text(j, top, "nativeLanguage");
    p.ableToCommunicate = text(j, top, "ableToCommunicate");
    p.mostAtEase = text(j, top, "mostAtEase");
    p.serviceLanguage = text(j, top, "serviceLanguage");
    // The passport is read with the same reader as the national ID.
    p.passport = record<PassportI>(j, top, "passport", readDocument);
    p.nationalID = record<DocumentI>(j, top, "nationalID", readDocument);
    p.usCard = record<USDocI>(j, top, "usCard", readUSDoc);
    p.residence = record<ResidenceI>(j, top, "residence", readResidence);
    p.previousResidences = list<ResidenceI>(j, "previousResidences", readResidence);
    p.applyingFrom = record<ResidenceI>(j, top, "applyingFrom", readResidence);
    p.mailing = record<AddressI>(j, top, "mailing", readAddress);
    p.residential = record<AddressI>(j, top, "residential", readAddress);
    p.phone = record<PhoneI>(j, top, "phone", readPhone);
    p.altPhone = record<PhoneI>(j, top, "altPhone", readPhone);
    p.fax = record<PhoneI>(j, top, "fax", readPhone);
    p.employment = list<EmploymentI>(j, "employment", readEmployment);
    p.education = list<EducationI>(j, "education", readEducation);
    p.background = record<BackgroundI>(j, top, "background", readBackground);
    p.application = record<ApplicationI>(j, top, "application", readApplication);
    p.sameAsCOR = flag(j, top, "sameAsCOR");
    p.residentialSameAsMailing = flag(j, top, "residentialSameAsMailing");
    return p;
}

// The parser's message without its "[json.exception.parse_error.101] " prefix.
std::string parserMessage(const char *what) {
    // Removes everything up to the first "] " when the message starts with '['; otherwise the
    // message is returned unchanged.
    std::string_view m(what);
    if (!m.empty() && m.front() == '[') {
        const auto close = m.find("] ");
        if (close != std::string_view::npos) m.remove_prefix(close + 2);
    }
    return std::string(m);
}

// An absent value leaves the field as it is, while a given empty string overwrites it.
void setIfGiven(std::string &field, const std::optional<std::string> &value) {
    if (value) field = *value;
}

void setName(Name &n, const NameI &g) {
    setIfGiven(n.family, g.family);
    setIfGiven(n.given, g.given);
}

template <class Doc> void setDocument(Doc &d, const DocumentI &g) {
    setIfGiven(d.number, g.number);
    setIfGiven(d.country, g.country);
    setIfGiven(d.issued, g.issued);
    setIfGiven(d.expires, g.expires);
}

Residence residence(const ResidenceI &g) {
    Residence r;
    setIfGiven(r.country, g.country);
    setIfGiven(r.status, g.status);
    setIfGiven(r.from, g.from);
    setIfGiven(r.to, g.to);
    setIfGiven(r.other, g.other);
    return r;
}

void setAddress(Address &a, const AddressI &g) {
    setIfGiven(a.poBox, g.poBox);
    setIfGiven(a.apt, g.apt);
    setIfGiven(a.streetNo, g.streetNo);
    setIfGiven(a.street, g.street);
    setIfGiven(a.city, g.city);
    setIfGiven(a.province, g.province);
    setIfGiven(a.postalCode, g.postalCode);
    setIfGiven(a.country, g.country);
    setIfGiven(a.district, g.district);
}

void setPhone(Phone &p, const PhoneI &g) {
    setIfGiven(p.type, g.type);
    setIfGiven(p.countryCode, g.countryCode);
    setIfGiven(p.number, g.number);
    setIfGiven(p.ext, g.ext);
}

constexpr std::string_view kFence = "```";

}  // namespace

// For example, "```json\r\n{…}\n```" is trimmed, the opening line including the CRLF (cut 9) is
// removed, the text from the last fence on is cut, and trimming again leaves "{…}". If no line
// break follows the opening fence, the start is kept as it is.
std::string importJSONBody(std::string_view text) {
    std::string_view s = trimmed(text);
    if (s.substr(0, kFence.size()) == kFence) {
        const auto lineBreak = s.find_first_of("\r\n");
        if (lineBreak != std::string_view::npos) {
            std::size_t cut = lineBreak + 1;
            if (s[lineBreak] == '\r' && cut < s.size() && s[cut] == '\n') ++cut;
            s.remove_prefix(cut);
        }
        // rfind takes the last fence, so anything after it is dropped along with it.
        const auto closing = s.rfind(kFence);
        if (closing != std::string_view::npos) s = s.substr(0, closing);
    }
    return std::string(trimmed(s));
}

std::optional<ProfileImport> decodeProfileImport(std::string_view utf8, std::string *error) {
    try {
        const json j = json::parse(utf8);
        return readProfileImport(j);
    } catch (const json::parse_error &e) {
        if (error) *error = "不是合法的 JSON：" + parserMessage(e.what());
    } catch (const json::exception &e) {
        if (error) *error = parserMessage(e.what());
    } catch (const DecodeFailure &f) {
        if (error) *error = f.description;
    }
    return std::nullopt;
}

// Starts from default records, so anything the import does not give keeps its default value.
ImportedRecords recordsFromImport(const ProfileImport &in) {
    ImportedRecords out;
    ClientProfile &p = out.profile;
    setIfGiven(p.displayName, in.displayName);
    setIfGiven(p.name.family, in.familyName);
    setIfGiven(p.name.given, in.givenName);
    // A nested record is applied only when it is given, and then each of its members only when
    // that member is given.
    if (in.aliasName) setName(p.aliasName, *in.aliasName);
    setIfGiven(p.nameNative, in.nameNative);
    setIfGiven(p.uci, in.uci);
    setIfGiven(p.sex, in.sex);
    setIfGiven(p.dob, in.dob);
    setIfGiven(p.birthCity, in.birthCity);
    setIfGiven(p.birthCountry, in.birthCountry);
    setIfGiven(p.citizenship, in.citizenship);
    setIfGiven(p.email, in.email);
    setIfGiven(p.maritalStatus, in.maritalStatus);
    if (in.spouseName) setName(p.spouseName, *in.spouseName);
    setIfGiven(p.dateOfMarriage, in.dateOfMarriage);
    if (in.previousMarriage) {
        const PreviousMarriageI &g = *in.previousMarriage;
        if (g.name) setName(p.previousMarriage.name, *g.name);
        setIfGiven(p.previousMarriage.dob, g.dob);
        setIfGiven(p.previousMarriage.relationship, g.relationship);
        setIfGiven(p.previousMarriage.from, g.from);
        setIfGiven(p.previousMarriage.to, g.to);
    }
    setIfGiven(p.nativeLanguage, in.nativeLanguage);
    setIfGiven(p.ableToCommunicate, in.ableToCommunicate);
    setIfGiven(p.mostAtEase, in.mostAtEase);
    setIfGiven(p.serviceLanguage, in.serviceLanguage);
    if (in.passport) setDocument(p.passport, *in.passport);
    if (in.nationalID) setDocument(p.nationalID, *in.nationalID);
    if (in.usCard) {
        setIfGiven(p.usCard.number, in.usCard->number);
        setIfGiven(p.usCard.expires, in.usCard->expires);
    }
    // The current residence's dates are the member's own: an import never brings them.
    if (in.residence) {
        setIfGiven(p.residence.country, in.residence->country);
        setIfGiven(p.residence.status, in.residence->status);
        setIfGiven(p.residence.other, in.residence->other);
    }
    // A row that carries nothing (every member null or empty) is no row: it never replaces the
    // member's rows.
    if (in.previousResidences)
        for (const ResidenceI &g : *in.previousResidences)
            if (Residence r = residence(g); !(r == Residence{})) p.previousResidences.push_back(std::move(r));
    if (in.applyingFrom) p.applyingFrom = residence(*in.applyingFrom);
    if (in.mailing) setAddress(p.mailing, *in.mailing);
    if (in.residential) setAddress(p.residential, *in.residential);
    if (in.phone) setPhone(p.phone, *in.phone);
    if (in.altPhone) setPhone(p.altPhone, *in.altPhone);
    if (in.fax) setPhone(p.fax, *in.fax);
    if (in.employment)
        for (const EmploymentI &g : *in.employment) {
            // An employment or education row left blank after copying is skipped, the same rule as
            // for previous residences.
            EmploymentEntry e;
            setIfGiven(e.occupation, g.occupation);
            setIfGiven(e.employer, g.employer);
            setIfGiven(e.city, g.city);
            setIfGiven(e.country, g.country);
            setIfGiven(e.province, g.province);
            setIfGiven(e.from, g.from);
            setIfGiven(e.to, g.to);
            if (!isBlank(e)) p.employment.push_back(std::move(e));
        }
    if (in.education)
        for (const EducationI &g : *in.education) {
            EducationEntry e;
            setIfGiven(e.field, g.field);
            setIfGiven(e.school, g.school);
            setIfGiven(e.city, g.city);
            setIfGiven(e.country, g.country);
            setIfGiven(e.province, g.province);
            setIfGiven(e.from, g.from);
            setIfGiven(e.to, g.to);
            if (!isBlank(e)) p.education.push_back(std::move(e));
        }
    if (in.background) {
        const BackgroundI &g = *in.background;
        Background &b = p.background;
// The answers are assigned with no "given" check, whereas the details below overwrite only when
// they are given.
#define X(f) b.f = g.f;
        BW_IMPORT_ANSWERS(X)
#undef X
#define X(f) setIfGiven(b.f, g.f);
        BW_IMPORT_DETAILS(X)
#undef X
    }
    // The switches default to yes, which is an answer: only those the text gives are given.
    out.switches = {in.sameAsCOR.has_value(), in.residentialSameAsMailing.has_value(),
                    in.displayName.has_value() && !in.displayName->empty()};
    if (in.sameAsCOR) p.sameAsCOR = *in.sameAsCOR;
    if (in.residentialSameAsMailing) p.residentialSameAsMailing = *in.residentialSameAsMailing;
    // The display name is built from family then given name. For example, "Li" and "Wei" give "Li
    // Wei", a given name alone gives "Wei", and both empty leave it empty.
    if (p.displayName.empty()) {
        std::string joined = p.name.family;
        if (!p.name.given.empty()) joined += (joined.empty() ? "" : " ") + p.name.given;
        p.displayName = joined;
    }
    if (in.application) {
        const ApplicationI &g = *in.application;
        VisaApplication &a = out.application;
#define X(f) setIfGiven(a.f, g.f);
        BW_IMPORT_APPLICATION_TEXTS(X)
#undef X
    }
    return out;
}

ImportParse parseImportJSON(std::string_view text) {
    const std::string body = importJSONBody(text);
    // The encoding is checked on the body after the fence is stripped and before parsing, so stray
    // bytes are reported as an encoding failure rather than as a JSON error.
    if (!isValidUTF8(body)) return {std::nullopt, {"import", 1, "文本编码异常"}};
    std::string error;
    auto decoded = decodeProfileImport(body, &error);
    if (!decoded) return {std::nullopt, {"decode", 0, error}};
    return {recordsFromImport(*decoded), {}};
}

JSONImportResult importJSONText(std::string_view text) {
    ImportParse parsed = parseImportJSON(text);
    // The parse failure's description is shown after a fixed prefix, and no records are returned.
    if (!parsed.ok()) return {std::nullopt, "JSON 解析失败：" + parsed.failure.description};
    return {std::move(parsed.records), {}};
}
