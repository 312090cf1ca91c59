/*
 * Finds the yes/no record questions a form maps that are present but left empty, and reports each
 * as an issue. unansweredQuestions walks the schema specs in order, keeps those mapped to an
 * answer key, and looks the key up in the concept values. addUnansweredQuestions appends these
 * issues to a validation's missing list, skipping any path already listed there.
 */
#include "Forms/UnansweredQuestions.h"

#include <algorithm>

#include "Forms/ConceptValues.h"

namespace {

// Keys of the records' yes/no answers: "bg." and no details text.
bool isAnswerKey(const std::string &key) { return key.starts_with("bg.") && !key.ends_with("Details"); }

}  // namespace

std::vector<BWIssue> unansweredQuestions(const FormMapping &form, const std::vector<BWFieldSpec> &specs,
                                         const ClientProfile &profile, const VisaApplication &application) {
    const ConceptMap values = conceptValues(profile, application);
    std::vector<BWIssue> out;
    for (const BWFieldSpec &spec : specs) {
        auto mapped = form.fields.find(spec.path);
        if (mapped == form.fields.end() || !isAnswerKey(mapped->second)) continue;
        auto value = values.find(mapped->second);
        // A key that is absent from the concept values is skipped, so only questions the records
        // carry with an empty value are reported.
        if (value != values.end() && value->second.empty()) out.push_back({spec.path, spec.label});
    }
    return out;
}

void addUnansweredQuestions(BWValidation &validation, const std::vector<BWIssue> &unanswered) {
    for (const BWIssue &issue : unanswered) {
        const bool named = std::any_of(validation.missing.begin(), validation.missing.end(),
                                       [&issue](const BWIssue &m) { return m.path == issue.path; });
        if (!named) validation.missing.push_back(issue);
    }
}
