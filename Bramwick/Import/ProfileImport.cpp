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
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t value;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, value = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, value = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, value = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return len;
}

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

[[noreturn]] void wrongType(const std::string &at, const char *expected, const json &v) {
    throw DecodeFailure{"字段 " + at + " 应为" + expected + "，实际为" + typeName(v)};
}

std::string memberPath(const std::string &parent, const char *key) {
    return parent.empty() ? std::string(key) : parent + "." + key;
}

// The member's value, or null when it is absent or JSON null (both "not given").
const json *given(const json &obj, const char *key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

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
    const json *v = given(obj, key);
    if (!v) return std::nullopt;
    const std::string path = memberPath(at, key);
    if (!v->is_object()) wrongType(path, "对象", *v);
    return read(*v, path);
}

PassportI readPassport(const json &j, const std::string &at) {
    return {text(j, at, "number"), text(j, at, "country"), text(j, at, "issued"), text(j, at, "expires")};
}

ResidenceI readResidence(const json &j, const std::string &at) {
    return {text(j, at, "country"), text(j, at, "status")};
}

AddressI readAddress(const json &j, const std::string &at) {
    return {text(j, at, "street"), text(j, at, "city"), text(j, at, "country")};
}

EmploymentI readEmployment(const json &j, const std::string &at) {
    return {text(j, at, "occupation"), text(j, at, "employer"), text(j, at, "city"), text(j, at, "country"),
            text(j, at, "from")};
}

BackgroundI readBackground(const json &j, const std::string &at) {
    BackgroundI b;
    b.usedOtherName = flag(j, at, "usedOtherName");
    b.livedOtherCountry = flag(j, at, "livedOtherCountry");
    b.previouslyMarried = flag(j, at, "previouslyMarried");
    b.languageTestTaken = flag(j, at, "languageTestTaken");
    b.hasNationalID = flag(j, at, "hasNationalID");
    b.hasUSPRCard = flag(j, at, "hasUSPRCard");
    b.hasEducation = flag(j, at, "hasEducation");
    b.currentlyEmployed = flag(j, at, "currentlyEmployed");
    b.military = flag(j, at, "military");
    b.govPosition = flag(j, at, "govPosition");
    b.criminal = flag(j, at, "criminal");
    b.medicalCondition = flag(j, at, "medicalCondition");
    b.refusedVisa = flag(j, at, "refusedVisa");
    b.overstayed = flag(j, at, "overstayed");
    b.previouslyApplied = flag(j, at, "previouslyApplied");
    return b;
}

ApplicationI readApplication(const json &j, const std::string &at) {
    return {text(j, at, "visaType"),       text(j, at, "purpose"),     text(j, at, "visitFrom"),
            text(j, at, "visitTo"),        text(j, at, "funds"),       text(j, at, "contactName"),
            text(j, at, "contactAddress")};
}

std::optional<std::vector<EmploymentI>> employmentList(const json &obj) {
    const json *v = given(obj, "employment");
    if (!v) return std::nullopt;
    if (!v->is_array()) wrongType("employment", "数组", *v);
    std::vector<EmploymentI> rows;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json &element = (*v)[i];
        const std::string path = "employment[" + std::to_string(i) + "]";
        if (!element.is_object()) wrongType(path, "对象", element);
        rows.push_back(readEmployment(element, path));
    }
    return rows;
}

ProfileImport readProfileImport(const json &j) {
    if (!j.is_object()) throw DecodeFailure{"JSON 顶层应为对象，实际为" + typeName(j)};
    const std::string top;
    ProfileImport p;
    p.displayName = text(j, top, "displayName");
    p.familyName = text(j, top, "familyName");
    p.givenName = text(j, top, "givenName");
    p.nameNative = text(j, top, "nameNative");
    p.uci = text(j, top, "uci");
    p.sex = text(j, top, "sex");
    p.dob = text(j, top, "dob");
    p.birthCity = text(j, top, "birthCity");
    p.birthCountry = text(j, top, "birthCountry");
    p.citizenship = text(j, top, "citizenship");
    p.maritalStatus = text(j, top, "maritalStatus");
    p.nativeLanguage = text(j, top, "nativeLanguage");
    p.ableToCommunicate = text(j, top, "ableToCommunicate");
    p.serviceLanguage = text(j, top, "serviceLanguage");
    p.passport = record<PassportI>(j, top, "passport", readPassport);
    p.residence = record<ResidenceI>(j, top, "residence", readResidence);
    p.mailing = record<AddressI>(j, top, "mailing", readAddress);
    p.employment = employmentList(j);
    p.background = record<BackgroundI>(j, top, "background", readBackground);
    p.application = record<ApplicationI>(j, top, "application", readApplication);
    p.sameAsCOR = flag(j, top, "sameAsCOR");
    p.residentialSameAsMailing = flag(j, top, "residentialSameAsMailing");
    return p;
}

// The parser's message without its "[json.exception.parse_error.101] " prefix.
std::string parserMessage(const char *what) {
    std::string_view m(what);
    if (!m.empty() && m.front() == '[') {
        const auto close = m.find("] ");
        if (close != std::string_view::npos) m.remove_prefix(close + 2);
    }
    return std::string(m);
}

void setIfGiven(std::string &field, const std::optional<std::string> &value) {
    if (value) field = *value;
}

constexpr std::string_view kFence = "```";

}  // namespace

std::string importJSONBody(std::string_view text) {
    std::string_view s = trimmed(text);
    if (s.substr(0, kFence.size()) == kFence) {
        const auto lineBreak = s.find_first_of("\r\n");
        if (lineBreak != std::string_view::npos) {
            std::size_t cut = lineBreak + 1;
            if (s[lineBreak] == '\r' && cut < s.size() && s[cut] == '\n') ++cut;
            s.remove_prefix(cut);
        }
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

ImportedRecords recordsFromImport(const ProfileImport &in) {
    ImportedRecords out;
    ClientProfile &p = out.profile;
    setIfGiven(p.displayName, in.displayName);
    setIfGiven(p.name.family, in.familyName);
    setIfGiven(p.name.given, in.givenName);
    setIfGiven(p.nameNative, in.nameNative);
    setIfGiven(p.uci, in.uci);
    setIfGiven(p.sex, in.sex);
    setIfGiven(p.dob, in.dob);
    setIfGiven(p.birthCity, in.birthCity);
    setIfGiven(p.birthCountry, in.birthCountry);
    setIfGiven(p.citizenship, in.citizenship);
    setIfGiven(p.maritalStatus, in.maritalStatus);
    setIfGiven(p.nativeLanguage, in.nativeLanguage);
    setIfGiven(p.ableToCommunicate, in.ableToCommunicate);
    setIfGiven(p.serviceLanguage, in.serviceLanguage);
    if (in.passport) {
        const PassportI &g = *in.passport;
        p.passport = {g.number.value_or(""), g.country.value_or(""), g.issued.value_or(""), g.expires.value_or("")};
    }
    if (in.residence) p.residence = {in.residence->country.value_or(""), in.residence->status.value_or(""), "", ""};
    if (in.mailing) {
        p.mailing = Address{};
        p.mailing.street = in.mailing->street.value_or("");
        p.mailing.city = in.mailing->city.value_or("");
        p.mailing.country = in.mailing->country.value_or("");
    }
    if (in.employment) {
        p.employment.clear();
        for (const EmploymentI &g : *in.employment) {
            EmploymentEntry e;
            e.occupation = g.occupation.value_or("");
            e.employer = g.employer.value_or("");
            e.city = g.city.value_or("");
            e.country = g.country.value_or("");
            e.from = g.from.value_or("");
            p.employment.push_back(std::move(e));
        }
    }
    if (in.background) {
        const BackgroundI &g = *in.background;
        Background &b = p.background;
        b.usedOtherName = g.usedOtherName;
        b.livedOtherCountry = g.livedOtherCountry;
        b.previouslyMarried = g.previouslyMarried;
        b.languageTestTaken = g.languageTestTaken;
        b.hasNationalID = g.hasNationalID;
        b.hasUSPRCard = g.hasUSPRCard;
        b.hasEducation = g.hasEducation;
        b.currentlyEmployed = g.currentlyEmployed;
        b.military = g.military;
        b.govPosition = g.govPosition;
        b.criminal = g.criminal;
        b.medicalCondition = g.medicalCondition;
        b.refusedVisa = g.refusedVisa;
        b.overstayed = g.overstayed;
        b.previouslyApplied = g.previouslyApplied;
    }
    if (in.sameAsCOR) p.sameAsCOR = *in.sameAsCOR;
    if (in.residentialSameAsMailing) p.residentialSameAsMailing = *in.residentialSameAsMailing;
    if (p.displayName.empty()) {
        std::string joined = p.name.family;
        if (!p.name.given.empty()) joined += (joined.empty() ? "" : " ") + p.name.given;
        p.displayName = joined;
    }
    if (in.application) {
        const ApplicationI &g = *in.application;
        VisaApplication &a = out.application;
        a.visaType = g.visaType.value_or("");
        a.purpose = g.purpose.value_or("");
        a.visitFrom = g.visitFrom.value_or("");
        a.visitTo = g.visitTo.value_or("");
        a.funds = g.funds.value_or("");
        a.contactName = g.contactName.value_or("");
        a.contactAddress = g.contactAddress.value_or("");
    }
    return out;
}

ImportParse parseImportJSON(std::string_view text) {
    const std::string body = importJSONBody(text);
    if (!isValidUTF8(body)) return {std::nullopt, {"import", 1, "文本编码异常"}};
    std::string error;
    auto decoded = decodeProfileImport(body, &error);
    if (!decoded) return {std::nullopt, {"decode", 0, error}};
    return {recordsFromImport(*decoded), {}};
}

JSONImportResult importJSONText(std::string_view text) {
    ImportParse parsed = parseImportJSON(text);
    if (!parsed.ok()) return {std::nullopt, "JSON 解析失败：" + parsed.failure.description};
    return {std::move(parsed.records), {}};
}
