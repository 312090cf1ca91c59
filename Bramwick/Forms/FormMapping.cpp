/*
 * Decodes a form mapping from JSON text, hashes a mapping over all of its members, and writes a
 * form id with a space after "IMM".
 */
#include "Forms/FormMapping.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

std::optional<FormMapping> decodeFormMapping(std::string_view text) {
    // Parsing without exceptions turns malformed text into a discarded value, which fails the
    // object check, so bad text gives none.
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    FormMapping m;
    for (auto [key, target] : {std::pair{"id", &m.id}, {"title", &m.title}, {"blank", &m.blank}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        *target = it->get<std::string>();
    }
    auto fields = j.find("fields");
    if (fields == j.end() || !fields->is_object()) return std::nullopt;
    for (const auto &[path, key] : fields->items()) {
        if (!key.is_string()) return std::nullopt;
        m.fields.emplace(path, key.get<std::string>());
    }
    return m;
}

std::size_t std::hash<FormMapping>::operator()(const FormMapping &m) const noexcept {
    const std::hash<std::string> h;
    std::size_t seed = h(m.id);
    // Each member's hash is folded into the seed in turn, so the order matters. The fields are
    // visited in map key order, so equal mappings hash alike.
    auto combine = [&seed](std::size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    combine(h(m.title));
    combine(h(m.blank));
    for (const auto &[path, key] : m.fields) {
        combine(h(path));
        combine(h(key));
    }
    return seed;
}

std::string printedFormNumber(std::string_view id) {
    // Ids of three characters or fewer, or not starting with "IMM", come back unchanged; "IMM1295"
    // gives "IMM 1295".
    if (id.size() <= 3 || id.substr(0, 3) != "IMM") return std::string(id);
    std::string out(id.substr(0, 3));
    out += ' ';
    out += id.substr(3);
    return out;
}
