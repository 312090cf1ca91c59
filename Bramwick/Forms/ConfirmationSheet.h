#pragma once
// The answers of one member's form as the client confirms them before it is submitted: every row
// the fill screen shows, in its order and words, with the value the filled form holds and what the
// form's own check says of it.
#include <QString>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

struct ConfirmationRow {
    std::string section;   // "个人信息 Personal details"
    std::string path;
    std::string number;    // "8B"
    std::string headline;  // "8B 曾居住国家 第1行"
    std::string english;   // "Previous country of residence"
    std::string asked;     // the form's whole question
    std::string value;     // as shown: the form's own words for a choice; empty when unanswered
    std::string source;    // "records", "own" (the form's own question) or "empty"
    std::string status;    // "ok", "missing", "format" or "warning" (the form's check)

    bool operator==(const ConfirmationRow &) const = default;
};

struct ConfirmationSheet {
    std::string formId, formTitle, edition;
    std::string member;   // the client's name as the records hold it
    std::string date;     // YYYY-MM-DD, the day the sheet was made
    std::vector<ConfirmationRow> rows;
    bool checkComplete = false;  // the form's check ran to its end
    std::string problem;         // why there is no sheet; empty when there is one
};

// Fills the form into a temporary file (no version is made), checks it, and gives the rows.
// `local` holds the form's own answers. Blocks its thread (the engine calls).
ConfirmationSheet confirmationSheet(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                                    const std::map<std::string, std::string> &local);

void to_json(nlohmann::json &j, const ConfirmationRow &row);
void to_json(nlohmann::json &j, const ConfirmationSheet &sheet);
