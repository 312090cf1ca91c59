#include "Forms/FillRow.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "Forms/ConceptValues.h"
#include "Forms/LabelTranslations.h"

using nlohmann::json;

void to_json(json &j, const FillRow &v) {
    j = json{{"path", v.path},         {"label", v.label},   {"type", v.type},
             {"group", v.group},       {"value", v.value},   {"readonly", v.readonly},
             {"source", v.source},     {"required", v.required}};
    if (v.conceptKey) j["concept"] = *v.conceptKey;
    if (v.options) j["options"] = *v.options;
}

void from_json(const json &j, FillRow &v) {
    j.at("path").get_to(v.path);
    j.at("label").get_to(v.label);
    j.at("type").get_to(v.type);
    j.at("group").get_to(v.group);
    j.at("value").get_to(v.value);
    j.at("readonly").get_to(v.readonly);
    j.at("source").get_to(v.source);
    j.at("required").get_to(v.required);
    v.conceptKey.reset();
    if (auto it = j.find("concept"); it != j.end() && !it->is_null()) v.conceptKey = it->get<std::string>();
    v.options.reset();
    if (auto it = j.find("options"); it != j.end() && !it->is_null())
        v.options = it->get<std::vector<BWFieldOption>>();
}

namespace {

std::string sourceOf(const std::string &key) {
    if (key.starts_with("app.")) return "application";
    if (key == "const.yes") return "const";
    return "profile";
}

}  // namespace

std::vector<FillRow> buildFillRows(const FormMapping &mapping, const std::vector<BWFieldSpec> &specs,
                                       const ClientProfile &profile, const Application &application,
                                       const std::map<std::string, std::string> &formValues) {
    const ConceptMap concepts = conceptValues(profile, application);
    std::unordered_set<std::string> seen;
    std::vector<FillRow> views;
    views.reserve(specs.size());
    for (const BWFieldSpec &spec : specs) {
        if (!seen.insert(spec.path).second) continue;
        FillRow v;
        v.path = spec.path;
        v.label = translatedLabel(spec.label);
        v.type = spec.type;
        v.group = spec.group;
        v.required = spec.required;
        v.options = spec.options;
        if (auto mapped = mapping.fields.find(spec.path); mapped != mapping.fields.end()) {
            const std::string &key = mapped->second;
            v.source = sourceOf(key);
            auto value = concepts.find(key);
            v.value = value != concepts.end() ? value->second : std::string();
            v.readonly = true;
            v.conceptKey = key;
        } else {
            v.source = "form";
            auto stored = formValues.find(spec.path);
            v.value = stored != formValues.end() ? stored->second : std::string();
            v.readonly = false;
        }
        views.push_back(std::move(v));
    }
    return views;
}
