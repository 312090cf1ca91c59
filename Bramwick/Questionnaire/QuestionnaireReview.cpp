/*
 * Applies a consultant's entered value to one item and recomputes its status, then lets the list
 * count the items still open and group item indexes by section. setConsultantValue is the only
 * function here that writes to items; the count and the sections only read them, so they reflect
 * an edit only when called after it.
 */
#include "Questionnaire/QuestionnaireReview.h"

#include <algorithm>

#include "Questionnaire/LineCleaning.h"

QStatus reviewedStatus(const std::string &kind, const std::string &clientAnswer, const std::string &consultantValue) {
    // Only this trimmed copy is tested, so a value of only spaces or tabs gives the item back the
    // status of the client's answer while the typed text is still stored.
    if (!trimSpacesAndTabs(consultantValue).empty()) return QStatus::confirmed;
    return kind == "text" || !clientAnswer.empty() ? QStatus::ok : QStatus::needsConfirm;
}

QStatus reviewedStatus(const std::string &kind, const std::string &consultantValue) {
    return reviewedStatus(kind, std::string(), consultantValue);
}

bool setConsultantValue(Questionnaire &questionnaire, std::ptrdiff_t index, const std::string &value) {
    // The negative test comes before the cast, so -1 is refused rather than wrapping to a huge
    // size_t.
    if (index < 0 || std::size_t(index) >= questionnaire.items.size()) return false;
    QItem &item = questionnaire.items[std::size_t(index)];
    item.consultantValue = value;
    item.status = reviewedStatus(item.kind, item.clientAnswer, value);
    return true;
}

std::int64_t openItemCount(const Questionnaire &questionnaire) {
    return std::count_if(questionnaire.items.begin(), questionnaire.items.end(),
                         [](const QItem &item) { return item.status == QStatus::needsConfirm; });
}

std::vector<QSection> questionnaireSections(const Questionnaire &questionnaire) {
    std::vector<QSection> sections;
    for (std::size_t i = 0; i < questionnaire.items.size(); ++i) {
        const std::string &name = questionnaire.items[i].section;
        // A linear search through the groups built so far: items in sections A, B, A give [A: {0,
        // 2}, B: {1}].
        auto it = std::find_if(sections.begin(), sections.end(), [&](const QSection &s) { return s.name == name; });
        if (it == sections.end()) sections.push_back({name, {i}});
        else it->itemIndexes.push_back(i);
    }
    return sections;
}
