#include "Import/MembersWords.h"

#include <algorithm>

#include "Forms/ConceptValues.h"
#include "Forms/FormRecognition.h"
#include "Forms/OptionText.h"

namespace {

bool sameAnswer(const std::string &imported, const std::string &member, const std::vector<BWFieldOption> *options) {
    if (imported == member) return true;
    if (!options || imported.empty() || member.empty()) return false;
    const auto a = optionValueForText(*options, imported), b = optionValueForText(*options, member);
    return a && b && *a == *b;
}

// The yes/no answers the fill derives from more than the flag itself (an alias name, a national
// ID number, education rows): when the form says what the fill made of the member's records, the
// member's own flag stays.
const std::pair<const char *, YesNo Background::*> kDerivedFlags[] = {
    {"bg.usedOtherName", &Background::usedOtherName},
    {"bg.hasNationalID", &Background::hasNationalID},
    {"bg.hasUSPRCard", &Background::hasUSPRCard},
    {"bg.hasEducation", &Background::hasEducation},
    {"bg.livedOtherCountry", &Background::livedOtherCountry},
    {"bg.previouslyMarried", &Background::previouslyMarried},
};

// The rows of each list the forms hold, by the prefix of their keys: the first rows of the list.
const std::vector<std::string> kJobRows = {"emp.", "emp2.", "emp3."};
const std::vector<std::string> kSchoolRows = {"edu."};
const std::vector<std::string> kPreviousCountryRows = {"prevCOR1.", "prevCOR2."};

// Whether every answer of the form in the rows under `prefixes` is the member's.
bool rowsAreTheMembers(const ConceptMap &theirs, const ConceptMap &ours, const std::vector<std::string> &prefixes,
                       const std::map<std::string, std::vector<BWFieldOption>> &options) {
    for (const auto &[key, value] : theirs) {
        const bool inRows = std::any_of(prefixes.begin(), prefixes.end(),
                                        [&key](const std::string &p) { return key.compare(0, p.size(), p) == 0; });
        if (!inRows) continue;
        auto own = ours.find(key);
        auto list = options.find(key);
        if (!sameAnswer(value, own == ours.end() ? std::string() : own->second,
                        list == options.end() ? nullptr : &list->second))
            return false;
    }
    return true;
}

}  // namespace

std::map<std::string, std::vector<BWFieldOption>> optionsByConcept(const FormMapping &form,
                                                                   const std::vector<BWFieldSpec> &schema) {
    std::map<std::string, std::vector<BWFieldOption>> out;
    for (const BWFieldSpec &spec : schema) {
        if (!spec.options || spec.options->empty()) continue;
        if (auto key = form.fields.find(spec.path); key != form.fields.end()) out.emplace(key->second, *spec.options);
    }
    return out;
}

ImportedRecords inMembersWords(const ImportedRecords &imported, const ClientProfile &member,
                               const VisaApplication &memberApplication,
                               const std::map<std::string, std::vector<BWFieldOption>> &options) {
    const ConceptMap theirs = conceptValues(imported.profile, imported.application);
    const ConceptMap ours = conceptValues(member, memberApplication);
    ConceptMap words = theirs;
    std::vector<std::string> same;
    for (auto &[key, value] : words) {
        if (value.empty()) continue;
        auto own = ours.find(key);
        if (own == ours.end()) continue;
        auto list = options.find(key);
        if (sameAnswer(value, own->second, list == options.end() ? nullptr : &list->second)) {
            value = own->second;
            same.push_back(key);
        }
    }
    auto [profile, application] = recordsFromConcepts(words);
    for (const auto &[key, flag] : kDerivedFlags)
        if (std::find(same.begin(), same.end(), key) != same.end()) profile.background.*flag = member.background.*flag;
    // What the concepts do not carry stays as the import had it.
    profile.displayName = imported.profile.displayName;
    profile.nameNative = imported.profile.nameNative;
    // The form holds the first rows of each list: when those rows are the member's, the member's
    // rows stay as they are (their ids, their fields the form does not ask, the rows after them).
    profile.employment =
        rowsAreTheMembers(theirs, ours, kJobRows, options) ? member.employment : imported.profile.employment;
    profile.education =
        rowsAreTheMembers(theirs, ours, kSchoolRows, options) ? member.education : imported.profile.education;
    profile.previousResidences = rowsAreTheMembers(theirs, ours, kPreviousCountryRows, options)
                                     ? member.previousResidences
                                     : imported.profile.previousResidences;
    application.kind = imported.application.kind;
    application.program = imported.application.program;
    application.extraForms = imported.application.extraForms;
    return {std::move(profile), std::move(application), imported.switches};
}
