/*
 * Readers for values in parsed JSON; each throws Failure instead of returning a default. Every
 * keyed required reader goes through member, which rejects a non-object, a missing key and a null,
 * and then checks the JSON type itself. The optional readers treat only absence or null as none,
 * and a present value of the wrong type still throws.
 */
#include "Model/StrictJSON.h"

using nlohmann::json;

namespace StrictJSON {

// Checked before find, so calling this on an array or a scalar fails instead of looking for a key
// in it.
const json &member(const json &obj, const char *key) {
    if (!obj.is_object()) throw Failure{};
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) throw Failure{};
    return *it;
}

std::string text(const json &value) {
    if (!value.is_string()) throw Failure{};
    return value.get<std::string>();
}

std::string text(const json &obj, const char *key) { return text(member(obj, key)); }

bool flag(const json &obj, const char *key) {
    const json &v = member(obj, key);
    if (!v.is_boolean()) throw Failure{};
    return v.get<bool>();
}

const json &object(const json &obj, const char *key) {
    const json &v = member(obj, key);
    if (!v.is_object()) throw Failure{};
    return v;
}

std::int64_t integer(const json &obj, const char *key) {
    const json &v = member(obj, key);
    if (!v.is_number_integer()) throw Failure{};
    // A stored unsigned value above INT64_MAX, such as 2^63, could not be returned as int64_t, so
    // it fails instead of wrapping.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) throw Failure{};
    return v.get<std::int64_t>();
}

const json &array(const json &obj, const char *key) {
    const json &v = member(obj, key);
    if (!v.is_array()) throw Failure{};
    return v;
}

std::vector<std::string> texts(const json &value) {
    if (!value.is_array()) throw Failure{};
    std::vector<std::string> out;
    out.reserve(value.size());
    // One non-string entry throws from text and fails the whole list.
    for (const json &entry : value) out.push_back(text(entry));
    return out;
}

std::optional<std::string> optionalText(const json &obj, const char *key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    // A present value that is not a string still throws; only absence or null gives none.
    return text(*it);
}

std::optional<std::vector<std::string>> optionalTexts(const json &obj, const char *key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    return texts(*it);
}

}  // namespace StrictJSON
