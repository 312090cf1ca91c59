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

// Whether every answer of the form under `prefix` ("emp.", "edu.": the first row of a list) is
// the member's.
bool rowIsTheMembers(const ConceptMap &theirs, const ConceptMap &ours, const std::string &prefix,
                     const std::map<std::string, std::vector<BWFieldOption>> &options) {
    for (const auto &[key, value] : theirs) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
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
    // The form holds the first row of each list: when that row is the member's, the member's
    // rows stay as they are (their ids, their fields the form does not ask, the rows after it).
    profile.employment = rowIsTheMembers(theirs, ours, "emp.", options) ? member.employment : imported.profile.employment;
    profile.education = rowIsTheMembers(theirs, ours, "edu.", options) ? member.education : imported.profile.education;
    application.kind = imported.application.kind;
    application.program = imported.application.program;
    application.extraForms = imported.application.extraForms;
    return {std::move(profile), std::move(application), imported.switches};
}
