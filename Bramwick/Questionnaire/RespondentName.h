#pragma once
// Who filled the questionnaire, against the member it is imported into: the name the export shows
// for its respondent and the answer to the question asking for the respondent's own name, each
// compared with the member's name in Latin letters (family and given name, in any order, spaces
// and case aside) and in Chinese characters (the native name).
#include <string>
#include <vector>

#include "Model/ClientProfile.h"
#include "Questionnaire/Questionnaire.h"

enum class NameComparison {
    same,           // a written form of the name matches the member's
    different,      // it can be compared, and no form matches
    notComparable,  // the name or the member has nothing to compare by
};

NameComparison compareWithMember(const std::string &name, const ClientProfile &member);

// The names the questionnaire gives for its respondent: the export's, then the answer of the
// item mapped to the record "name". Empty ones are left out.
std::vector<std::string> respondentNames(const Questionnaire &questionnaire);

// The respondent names that differ from the member's; empty when none does (or none compares).
std::vector<std::string> namesDifferingFromMember(const Questionnaire &questionnaire, const ClientProfile &member);

// The member's name as the consultant knows it: "ZHANG WEI 张伟"; the display name when no
// name is recorded.
std::string memberName(const ClientProfile &member);
