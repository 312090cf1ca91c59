/*
 * Produces the path-to-value map used to fill a form. profileFillData looks up each mapped field's
 * concept in conceptValues and keeps the non-empty values. fillData then adds stored local values
 * only for paths that are still absent, so record values take precedence over typed ones.
 */
#include "Forms/FillData.h"

#include "Forms/ConceptValues.h"

std::map<std::string, std::string> profileFillData(const FormMapping &mapping, const ClientProfile &profile,
                                                   const VisaApplication &application) {
    const ConceptMap concepts = conceptValues(profile, application);
    std::map<std::string, std::string> data;
    for (const auto &[path, key] : mapping.fields) {
        auto it = concepts.find(key);
        // An empty concept value is skipped, which leaves the path free for a local value in
        // fillData.
        if (it != concepts.end() && !it->second.empty()) data[path] = it->second;
    }
    return data;
}

std::map<std::string, std::string> fillData(const FormMapping &mapping, const ClientProfile &profile,
                                            const VisaApplication &application,
                                            const std::map<std::string, std::string> &local) {
    std::map<std::string, std::string> data = profileFillData(mapping, profile, application);
    // try_emplace leaves an existing record value in place.
    for (const auto &[path, value] : local)
        if (!value.empty()) data.try_emplace(path, value);
    return data;
}
