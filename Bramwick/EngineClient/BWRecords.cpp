/*
 * Turns the engine's JSON answers into the record structs, writes most of them back as JSON, maps
 * work-location codes to labels and back, and hashes the records for std::hash. Decoding goes
 * through the helpers at the top. text, boolean, list and requireObject throw nlohmann exceptions
 * whose text names the key or the record, so a caller can see which member was wrong. optionalText
 * and the contains() checks let keys that older answers lack default to empty. Hashing folds each
 * member into one seed with combine, and each list adds its length first.
 */
#include "EngineClient/BWRecords.h"

#include <algorithm>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A key that may be missing (answers of earlier versions): its text, else "".
std::string optionalText(const json &j, const char *key) {
    // A key that is present but is not a string, such as null or a number, also gives "" and does
    // not throw.
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every key is required and must hold the right type; at() and get<>() throw otherwise.
std::string text(const json &j, const char *key) {
    // at() throws out_of_range when the key is missing. The explicit type check replaces get<>()'s
    // generic message with one that names the key.
    const json &v = j.at(key);
    if (!v.is_string())
        throw json::type_error::create(302, std::string("type must be string, but is ") + v.type_name() +
                                                " (key \"" + key + "\")", &v);
    return v.get<std::string>();
}

bool boolean(const json &j, const char *key) {
    const json &v = j.at(key);
    if (!v.is_boolean())
        throw json::type_error::create(302, std::string("type must be boolean, but is ") + v.type_name() +
                                                " (key \"" + key + "\")", &v);
    return v.get<bool>();
}

// Elements go through their own from_json, so an element's error names the element's key, not this
// list's key.
template <class T> std::vector<T> list(const json &j, const char *key) {
    return j.at(key).get<std::vector<T>>();
}

// Called before any at(), so a non-object is reported with the name of the record being decoded
// rather than as a bare at() failure.
void requireObject(const json &j, const char *what) {
    if (!j.is_object())
        throw json::type_error::create(302, std::string("type must be object, but is ") + j.type_name() +
                                                " (" + what + ")", &j);
}

// The seed is shifted into its own update, so the order of calls matters: combining a then b
// generally gives a different seed from b then a.
void combine(std::size_t &seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

std::size_t hashText(const std::string &s) { return std::hash<std::string>{}(s); }

// The length goes in first, so the same items split differently between two lists still feed a
// different sequence. For example, missing [x] with formatErr [] differs from missing [] with
// formatErr [x].
template <class T> void combineList(std::size_t &seed, const std::vector<T> &items) {
    combine(seed, items.size());
    for (const T &item : items) combine(seed, std::hash<T>{}(item));
}

// A linear scan where the first match wins; later items with the same code are never found. The
// pointer points into items and is valid only while that vector is unchanged.
const BWWorkLocationLOV::Item *byCode(const std::vector<BWWorkLocationLOV::Item> &items, const std::string &code) {
    for (const auto &item : items)
        if (item.code == code) return &item;
    return nullptr;
}

const BWWorkLocationLOV::Item *byLabel(const std::vector<BWWorkLocationLOV::Item> &items, const std::string &label) {
    for (const auto &item : items)
        if (item.label == label) return &item;
    return nullptr;
}

// Code of a text that may already be a code (codes win) or a label; otherwise the text itself.
std::string codeOf(const std::vector<BWWorkLocationLOV::Item> &items, const std::string &text) {
    if (byCode(items, text)) return text;
    if (const auto *item = byLabel(items, text)) return item->code;
    return text;
}

}  // namespace

// ---- look-ups ----

std::string BWWorkLocationLOV::provinceLabel(const std::string &code) const {
    // An unknown code comes back unchanged, so a caller can still show something.
    const Item *item = byCode(provinces, code);
    return item ? item->label : code;
}

std::string BWWorkLocationLOV::cityLabel(const std::string &code, const std::string &province) const {
    // The province must be given as its code, because the map is keyed by code; a province label
    // finds nothing and the code is returned unchanged.
    auto it = cities.find(province);
    if (it == cities.end()) return code;
    const Item *item = byCode(it->second, code);
    return item ? item->label : code;
}

std::string BWWorkLocationLOV::provinceCode(const std::string &text) const { return codeOf(provinces, text); }

// Without a city list for the province, no lookup is done and the text comes back as given.
std::string BWWorkLocationLOV::cityCode(const std::string &text, const std::string &province) const {
    auto it = cities.find(province);
    if (it == cities.end()) return text;
    return codeOf(it->second, text);
}

// ---- JSON ----

void to_json(json &j, const BWField &v) { j = json{{"path", v.path}, {"value", v.value}}; }
void from_json(const json &j, BWField &v) {
    requireObject(j, "field");
    v.path = text(j, "path");
    v.value = text(j, "value");
}

void to_json(json &j, const BWIssue &v) { j = json{{"label", v.label}, {"path", v.path}}; }
void from_json(const json &j, BWIssue &v) {
    requireObject(j, "issue");
    v.label = text(j, "label");
    v.path = text(j, "path");
}

// All six keys are always written, including warnings and incomplete, which from_json also accepts
// when they are missing.
void to_json(json &j, const BWValidation &v) {
    j = json{{"format_err", v.formatErr}, {"full", v.full},         {"incomplete", v.incomplete},
             {"missing", v.missing},      {"report", v.report},     {"warnings", v.warnings}};
}
void from_json(const json &j, BWValidation &v) {
    requireObject(j, "validation");
    v.formatErr = list<BWIssue>(j, "format_err");
    v.full = boolean(j, "full");
    v.missing = list<BWIssue>(j, "missing");
    v.report = text(j, "report");
    // Answers of engines before these were reported carry neither.
    v.warnings = j.contains("warnings") ? list<BWIssue>(j, "warnings") : std::vector<BWIssue>{};
    v.incomplete = j.contains("incomplete") ? list<std::string>(j, "incomplete") : std::vector<std::string>{};
}

void to_json(json &j, const BWFieldOption &v) { j = json{{"label", v.label}, {"value", v.value}}; }
void from_json(const json &j, BWFieldOption &v) {
    requireObject(j, "option");
    v.label = text(j, "label");
    v.value = text(j, "value");
}

// Optional members are written only when set, and row only when it is above 0. These match the
// defaults from_json gives to missing keys.
void to_json(json &j, const BWFieldSpec &v) {
    j = json{{"group", v.group}, {"label", v.label}, {"path", v.path}, {"required", v.required}, {"type", v.type}};
    if (v.options) j["options"] = *v.options;
    if (!v.som.empty()) j["som"] = v.som;
    if (!v.asked.empty()) j["asked"] = v.asked;
    if (!v.number.empty()) j["number"] = v.number;
    if (v.row > 0) j["row"] = v.row;
    if (!v.section.empty()) j["section"] = v.section;
}
void from_json(const json &j, BWFieldSpec &v) {
    requireObject(j, "field spec");
    v.group = text(j, "group");
    v.label = text(j, "label");
    // A missing or null "options" means no list. An empty array gives a list that is present but
    // empty, which to_json writes back and hashing treats as different from no list.
    auto options = j.find("options");
    if (options == j.end() || options->is_null())
        v.options.reset();
    else
        v.options = options->get<std::vector<BWFieldOption>>();
    v.path = text(j, "path");
    v.required = boolean(j, "required");
    v.type = text(j, "type");
    // Newer answers describe the question in the form's own words; earlier ones did not.
    v.som = optionalText(j, "som");
    v.asked = optionalText(j, "asked");
    v.number = optionalText(j, "number");
    v.section = optionalText(j, "section");
    auto row = j.find("row");
    // A non-integer row, such as 2.5 or "3", gives 0. Integers are clamped to 0..1000, so -4
    // becomes 0 and 5000 becomes 1000, and the result always fits in an int.
    v.row = row != j.end() && row->is_number_integer() ? std::clamp(row->get<long long>(), 0LL, 1000LL) : 0;
}

void from_json(const json &j, BWFormInfo &v) {
    requireObject(j, "form info");
    v.form = optionalText(j, "form");
    v.edition = optionalText(j, "edition");
    v.title = optionalText(j, "title");
    // updates is required; a missing key or a non-number throws.
    v.updates = j.at("updates").get<int>();
    v.usageRights = boolean(j, "usageRights");
    const json &c = j.at("certification");
    requireObject(c, "certification");
    v.certified = boolean(c, "present");
    // The && short-circuits: when "present" is false, "intact" is never read, may be missing, and
    // intact stays false.
    v.intact = v.certified && boolean(c, "intact");
    auto signer = c.find("signer");
    // A missing or non-text signer gives an empty string and does not throw.
    v.signer = signer != c.end() && signer->is_string() ? signer->get<std::string>() : std::string();
}

void to_json(json &j, const BWWorkLocationLOV::Item &v) { j = json{{"code", v.code}, {"label", v.label}}; }
void from_json(const json &j, BWWorkLocationLOV::Item &v) {
    requireObject(j, "item");
    v.code = text(j, "code");
    v.label = text(j, "label");
}

void to_json(json &j, const BWWorkLocationLOV &v) { j = json{{"cities", v.cities}, {"provinces", v.provinces}}; }
// Cities are decoded into a local map and moved in only after every list has decoded, so a failing
// city list leaves v.cities as it was.
void from_json(const json &j, BWWorkLocationLOV &v) {
    requireObject(j, "work-location lists");
    const json &cities = j.at("cities");
    requireObject(cities, "cities");
    std::map<std::string, std::vector<BWWorkLocationLOV::Item>> decoded;
    for (auto it = cities.begin(); it != cities.end(); ++it)
        decoded[it.key()] = it.value().get<std::vector<BWWorkLocationLOV::Item>>();
    v.cities = std::move(decoded);
    v.provinces = list<BWWorkLocationLOV::Item>(j, "provinces");
}

void from_json(const json &j, BWTextLine &v) {
    requireObject(j, "text line");
    v.text = text(j, "text");
    // Without "label" the label copies text; a "label" that is present must be a string.
    v.label = j.contains("label") ? text(j, "label") : v.text;
    // The match is exact and case-sensitive. Any other value throws other_error 501, which the
    // engine wrapper reports as a decode failure.
    const std::string mark = text(j, "mark");
    if (mark == "none") v.mark = BWMark::none;
    else if (mark == "open") v.mark = BWMark::open;
    else if (mark == "filled") v.mark = BWMark::filled;
    else if (mark == "unclear") v.mark = BWMark::unclear;
    else throw json::other_error::create(501, "unknown mark \"" + mark + "\" (key \"mark\")", &j);
    const json &size = j.at("size"), &lightness = j.at("lightness");
    // Integer and floating JSON numbers are both accepted and read as double.
    if (!size.is_number() || !lightness.is_number())
        throw json::type_error::create(302, "type must be number (keys \"size\", \"lightness\")", &j);
    v.size = size.get<double>();
    v.lightness = lightness.get<double>();
    v.bold = boolean(j, "bold");
}

// ---- hashing ----

namespace std {

size_t hash<BWField>::operator()(const BWField &v) const noexcept {
    size_t seed = hashText(v.path);
    combine(seed, hashText(v.value));
    return seed;
}

size_t hash<BWIssue>::operator()(const BWIssue &v) const noexcept {
    size_t seed = hashText(v.path);
    combine(seed, hashText(v.label));
    return seed;
}

// Each list is folded in a fixed order, then report, then full as 0 or 1. Equal validations
// therefore hash the same.
size_t hash<BWValidation>::operator()(const BWValidation &v) const noexcept {
    size_t seed = 0;
    combineList(seed, v.missing);
    combineList(seed, v.formatErr);
    combineList(seed, v.warnings);
    for (const auto &reason : v.incomplete) combine(seed, hashText(reason));
    combine(seed, hashText(v.report));
    combine(seed, v.full ? 1 : 0);
    return seed;
}

size_t hash<BWFieldOption>::operator()(const BWFieldOption &v) const noexcept {
    size_t seed = hashText(v.value);
    combine(seed, hashText(v.label));
    return seed;
}

// som, asked, number, row and section are not hashed, so specs that differ only there share a
// hash. This is still consistent with operator==.
size_t hash<BWFieldSpec>::operator()(const BWFieldSpec &v) const noexcept {
    size_t seed = hashText(v.path);
    combine(seed, hashText(v.label));
    combine(seed, hashText(v.type));
    combine(seed, hashText(v.group));
    combine(seed, v.required ? 1 : 0);
    // Whether the list is present is folded in separately from its contents, so no list and an
    // empty list feed different sequences.
    combine(seed, v.options ? 1 : 0);
    if (v.options) combineList(seed, *v.options);
    return seed;
}

size_t hash<BWWorkLocationLOV::Item>::operator()(const BWWorkLocationLOV::Item &v) const noexcept {
    size_t seed = hashText(v.code);
    combine(seed, hashText(v.label));
    return seed;
}

// std::map iterates in key order, so equal maps feed the same sequence whatever order they were
// built in.
size_t hash<BWWorkLocationLOV>::operator()(const BWWorkLocationLOV &v) const noexcept {
    size_t seed = 0;
    combineList(seed, v.provinces);
    combine(seed, v.cities.size());
    for (const auto &[province, items] : v.cities) {
        combine(seed, hashText(province));
        combineList(seed, items);
    }
    return seed;
}

}  // namespace std
