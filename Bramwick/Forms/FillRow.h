#pragma once
// One row of the fill screen, and the construction of all rows of a form.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

struct FillRow {
    std::string path;
    // "8B 曾居住国家 第1行 Previous country of residence": the number as the form prints it, the
    // Chinese label, the row of a table, the English label.
    std::string label;
    std::string number;   // "8B"; empty where the form prints none
    std::string headline;  // "8B 曾居住国家 第1行"
    std::string english;  // "Previous country of residence"
    std::string asked;    // the form's whole question, for a tool tip
    std::string type;    // "dropdown", "yesno", "checkbox" or another (text)
    std::string group;   // the part of the form, "个人信息 Personal details"
    std::string value;
    bool readonly = false;
    std::string source;  // "profile", "application", "const" or "form"
    bool required = false;
    // The concept key of a mapped field (JSON key "concept"; `concept` is a C++ keyword).
    std::optional<std::string> conceptKey;
    std::optional<std::vector<BWFieldOption>> options;

    bool operator==(const FillRow &) const = default;
};

// The rows the fill screen shows, in its order: the editable ones, those with a value, the required
// ones and those the last check named; grouped by part of the form in the order each part first
// appears, the form's order inside a part.
std::vector<size_t> shownRowOrder(const std::vector<FillRow> &rows, const std::set<std::string> &issuePaths);

// The value as the form's own words show it: the option's label for a list ("China" for "202"),
// "是 Yes" / "否 No" for a yes/no question; other values as they are.
std::string shownValue(const FillRow &row);

void to_json(nlohmann::json &j, const FillRow &v);
void from_json(const nlohmann::json &j, FillRow &v);

// One row per distinct path of the specifications, in schema order (the first occurrence of a
// path wins): mapped fields read-only with their concept value, the form's own fields editable
// with their stored value.
std::vector<FillRow> buildFillRows(const FormMapping &mapping, const std::vector<BWFieldSpec> &specs,
                                       const ClientProfile &profile, const VisaApplication &application,
                                       const std::map<std::string, std::string> &formValues);
