#pragma once
// Whether an import would make a member somebody else: a different non-empty family name, given
// name, date of birth or passport number than the member already has.
#include <string>
#include <vector>

#include "Model/ClientProfile.h"

struct IdentityChange {
    std::string field;  // "name.family", "name.given", "dob", "passport.number"
    std::string before, after;
    bool operator==(const IdentityChange &) const = default;
};

std::vector<IdentityChange> identityChanges(const ClientProfile &before, const ClientProfile &after);
// "name.family: ZHANG → WANG；dob: …" for messages.
std::string describeIdentityChanges(const std::vector<IdentityChange> &changes);
// The same in the consultant's words: "姓：ZHANG → WANG；出生日期：…".
std::string describeIdentityChangesInWords(const std::vector<IdentityChange> &changes);
// The consultant's word for a field of identityChanges ("姓", "名", "出生日期", "护照号码").
std::string identityFieldWord(const std::string &field);
