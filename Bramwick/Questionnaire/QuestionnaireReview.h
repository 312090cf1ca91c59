#pragma once
// The consultant's review of an imported questionnaire: a value the consultant enters takes the
// place of the client's answer, and decides the item's status; the list groups items by section.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Questionnaire/Questionnaire.h"

// The status an item takes after review: confirmed when the value, trimmed of spaces and tabs, is
// not empty; otherwise the client's answer stands: ok for a "text" question, and for a choice
// whose chosen option was read; needsConfirm for a choice without one.
QStatus reviewedStatus(const std::string &kind, const std::string &clientAnswer, const std::string &consultantValue);
// The same for an item without a client's answer.
QStatus reviewedStatus(const std::string &kind, const std::string &consultantValue);

// Sets the item's value as entered (untrimmed) and its reviewed status. An index outside the items
// changes nothing and gives false.
bool setConsultantValue(Questionnaire &questionnaire, std::ptrdiff_t index, const std::string &value);

// The number of items whose status is needsConfirm.
std::int64_t openItemCount(const Questionnaire &questionnaire);

// One group of the list: the section's name and the indexes of its items in `items` order.
struct QSection {
    std::string name;
    std::vector<std::size_t> itemIndexes;

    bool operator==(const QSection &) const = default;
};

// The sections in the order of their first occurrence; an item of a section that occurs again
// further down belongs to that first group.
std::vector<QSection> questionnaireSections(const Questionnaire &questionnaire);
