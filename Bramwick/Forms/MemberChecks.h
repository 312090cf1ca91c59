#pragma once
// The application's own checks of one member's records for the form their application asks for:
// the passport against the stay, the stay's dates, the funds, the declarations left unanswered and
// the records the form requires. Computed from the records alone: a finding says only what the
// records show.
#include <string>
#include <string_view>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"
#include "Model/ClientProfile.h"
#include "Model/VisaApplication.h"

struct MemberFinding {
    enum class Severity { problem, missing, fine };
    Severity severity = Severity::fine;
    std::string text;
    bool operator==(const MemberFinding &) const = default;
};

// What a form asks of the records: each concept key its fields are fed from, in form order and
// once, with the form's Chinese words for the question and whether the form requires an answer.
struct FormQuestion {
    std::string key;
    std::string words;
    bool required = false;
    bool operator==(const FormQuestion &) const = default;
};
struct FormQuestions {
    std::string formId;
    std::vector<FormQuestion> questions;
};
FormQuestions formQuestions(const FormMapping &form, const std::vector<BWFieldSpec> &schema);

// The form the application's kind selects: "IMM5257" for a visit, "IMM1295" for a work permit.
std::string memberFormId(ApplicationKind kind);

// The findings, problems first, then what is missing, then what checks out; when nothing is wrong
// or missing, the last one says so. `today` is "YYYY-MM-DD". `form` is the member's form (see
// memberFormId); null while its questions are not known, and then the declarations and the
// required records are not checked.
std::vector<MemberFinding> memberChecks(const ClientProfile &profile, const VisaApplication &application,
                                        std::string_view today, const FormQuestions *form);
