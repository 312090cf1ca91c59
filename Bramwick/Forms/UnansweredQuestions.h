#pragma once
// The yes/no questions a form takes from the applicant's records that nobody has answered yet.
// The forms' own scripts let them pass empty (the declarations are not marked required), so a
// form could be sent with questions the applicant never saw; the check asks them instead.
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"
#include "Model/ClientProfile.h"
#include "Model/VisaApplication.h"

// In the form's field order; the label is the form's label of the field.
std::vector<BWIssue> unansweredQuestions(const FormMapping &form, const std::vector<BWFieldSpec> &specs,
                                         const ClientProfile &profile, const VisaApplication &application);

// `validation` with every unanswered question it does not already name added to `missing`.
void addUnansweredQuestions(BWValidation &validation, const std::vector<BWIssue> &unanswered);
