#pragma once
// Checking an answer to one of a form's own questions before it is stored: the question must be
// one of the form's (and not one the records fill), the value must fit its type and choices.
#include <optional>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"

struct CheckedAnswer {
    std::optional<std::string> value;  // what is stored (a list's code, "Y"/"N", ...); set when it fits
    std::string problem;               // why it does not, otherwise
};

// An empty value is accepted (it clears the answer).
CheckedAnswer checkAnswer(const FormMapping &form, const std::vector<BWFieldSpec> &schema, const std::string &path,
                          const std::string &value);
