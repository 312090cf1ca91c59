/*
 * Builds, orders, shows and serialises the rows of the fill screen. buildFillRows turns each
 * distinct field specification into a FillRow. It takes the wording from questionText and
 * sectionTitle, and the value either from the concept values (mapped fields, read-only) or from
 * the stored form values (editable). shownRowOrder chooses which rows appear and in what order,
 * and shownValue turns a stored value into the words displayed. to_json and from_json carry rows
 * as JSON in which "concept" and "options" are optional.
 */
#include "Forms/FillRow.h"

#include <nlohmann/json.hpp>
#include <map>
#include <unordered_set>

#include "Forms/ConceptValues.h"
#include "Forms/OptionText.h"
#include "Forms/QuestionWords.h"

using nlohmann::json;

void to_json(json &j, const FillRow &v) {
    j = json{{"path", v.path},         {"label", v.label},   {"number", v.number},
             {"headline", v.headline}, {"english", v.english}, {"asked", v.asked},   {"type", v.type},
             {"group", v.group},       {"value", v.value},   {"readonly", v.readonly},
             {"source", v.source},     {"required", v.required}};
    // An empty optional leaves its key out entirely; from_json treats a missing key or a null the
    // same way.
    if (v.conceptKey) j["concept"] = *v.conceptKey;
    if (v.options) j["options"] = *v.options;
}

void from_json(const json &j, FillRow &v) {
    j.at("path").get_to(v.path);
    j.at("label").get_to(v.label);
    // number, headline, english and asked default to empty when absent, while the other keys are
    // required and j.at throws if one is missing.
    v.number = j.value("number", std::string());
    v.headline = j.value("headline", std::string());
    v.english = j.value("english", std::string());
    v.asked = j.value("asked", std::string());
    j.at("type").get_to(v.type);
    j.at("group").get_to(v.group);
    j.at("value").get_to(v.value);
    j.at("readonly").get_to(v.readonly);
    j.at("source").get_to(v.source);
    j.at("required").get_to(v.required);
    // The optionals are reset first so that reading into a reused FillRow does not keep a key from
    // its previous contents when the JSON has none.
    v.conceptKey.reset();
    if (auto it = j.find("concept"); it != j.end() && !it->is_null()) v.conceptKey = it->get<std::string>();
    v.options.reset();
    if (auto it = j.find("options"); it != j.end() && !it->is_null())
        v.options = it->get<std::vector<BWFieldOption>>();
}

std::vector<size_t> shownRowOrder(const std::vector<FillRow> &rows, const std::set<std::string> &issuePaths) {
    std::vector<std::string> groups;
    std::map<std::string, std::vector<size_t>> members;
    for (size_t i = 0; i < rows.size(); ++i) {
        const FillRow &row = rows[i];
        // A row is hidden only when it is read-only, empty, optional and not named by the last
        // check: for example, a mapped optional field whose concept value is empty.
        if (row.readonly && row.value.empty() && !row.required && !issuePaths.contains(row.path)) continue;
        if (!members.contains(row.group)) groups.push_back(row.group);
        members[row.group].push_back(i);
    }
    std::vector<size_t> order;
    for (const std::string &group : groups) order.insert(order.end(), members[group].begin(), members[group].end());
    return order;
}

std::string shownValue(const FillRow &row) {
    if (row.value.empty()) return {};
    if (row.type == "yesno") {
        // Three spellings are accepted for each answer; any other value of a yes/no row falls
        // through to the option lookup and then to the raw text.
        if (row.value == "Y" || row.value == "1" || row.value == "true") return "是 Yes";
        if (row.value == "N" || row.value == "0" || row.value == "false") return "否 No";
    }
    // The stored text is resolved to an option value, and the label of the first option with that
    // value is shown; if that label is empty, the raw value is shown instead.
    if (row.options)
        if (auto value = optionValueForText(*row.options, row.value))
            for (const BWFieldOption &o : *row.options)
                if (o.value == *value && !o.label.empty()) return o.label;
    return row.value;
}

namespace {

// Only the key decides the source: an "app." prefix means the application, "const.yes" means
// const, and every other key counts as profile.
std::string sourceOf(const std::string &key) {
    if (key.starts_with("app.")) return "application";
    if (key == "const.yes") return "const";
    return "profile";
}

}  // namespace

std::vector<FillRow> buildFillRows(const FormMapping &mapping, const std::vector<BWFieldSpec> &specs,
                                       const ClientProfile &profile, const VisaApplication &application,
                                       const std::map<std::string, std::string> &formValues) {
    const ConceptMap concepts = conceptValues(profile, application);
    std::unordered_set<std::string> seen;
    std::vector<FillRow> views;
    views.reserve(specs.size());
    for (const BWFieldSpec &spec : specs) {
        // For a repeated path the first specification wins and later ones are skipped.
        if (!seen.insert(spec.path).second) continue;
        FillRow v;
        v.path = spec.path;
        const QuestionText text = questionText(spec);
        v.number = text.number;
        v.asked = text.asked;
        if (text.known()) {
            v.headline = questionHeadline(text);
            v.english = text.en;
        } else {  // a question the table does not know yet: the form's caption
            // With no known wording, the form's own label is used, prefixed by the number when
            // there is one.
            v.headline = text.number.empty() ? spec.label : text.number + " " + spec.label;
        }
        v.label = v.english.empty() ? v.headline : v.headline + " " + v.english;
        v.type = spec.type;
        const SectionTitle section = sectionTitle(spec.section);
        // An empty section gives an empty group; when the Chinese and English titles are
        // identical, the title is written once.
        v.group = spec.section.empty() ? std::string() : section.zh == section.en ? section.zh : section.zh + " " + section.en;
        v.required = spec.required;
        v.options = spec.options;
        if (auto mapped = mapping.fields.find(spec.path); mapped != mapping.fields.end()) {
            const std::string &key = mapped->second;
            v.source = sourceOf(key);
            auto value = concepts.find(key);
            v.value = value != concepts.end() ? value->second : std::string();
            // A mapped row is read-only even when its concept has no value; its value is then
            // empty.
            v.readonly = true;
            v.conceptKey = key;
        } else {
            v.source = "form";
            auto stored = formValues.find(spec.path);
            // A path with no stored value starts empty.
            v.value = stored != formValues.end() ? stored->second : std::string();
            v.readonly = false;
        }
        views.push_back(std::move(v));
    }
    return views;
}
