#pragma once
// The choices a record's list question offers, taken from the forms' own lists: the option codes
// the forms store, each with a label in Chinese and English where the application knows the
// Chinese words (the forms' country and language lists are English only).
#include <string>
#include <utility>
#include <vector>

#include "Model/VisaApplication.h"

struct RecordChoice {
    std::string code;
    std::string label;    // shown: "已婚 Married", "China"
    std::string english;  // the form's own label: "Married", "China"
    bool operator==(const RecordChoice &) const = default;
};

// The choices of the form field fed by `conceptKey`, from the form the application's kind fills
// (IMM 5257 for a visit, IMM 1295 for work), else from the other form. Empty when no form asks it.
std::vector<RecordChoice> recordChoices(const std::string &conceptKey, ApplicationKind kind);

// The code of the choice a stored text names (a code, a label in any letter case, "M Male", "CHN
// (China)"); the text itself when it names none.
std::string choiceCodeForText(const std::vector<RecordChoice> &choices, const std::string &text);

// The Chinese words for a label of the forms' short lists ("Married" -> "已婚"); empty when none.
std::string chineseChoiceWords(const std::string &englishLabel);
