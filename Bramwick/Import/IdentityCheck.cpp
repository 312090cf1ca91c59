#include "Import/IdentityCheck.h"

std::vector<IdentityChange> identityChanges(const ClientProfile &before, const ClientProfile &after) {
    std::vector<IdentityChange> out;
    auto check = [&](const char *field, const std::string &was, const std::string &now) {
        if (!was.empty() && !now.empty() && was != now) out.push_back({field, was, now});
    };
    check("name.family", before.name.family, after.name.family);
    check("name.given", before.name.given, after.name.given);
    check("dob", before.dob, after.dob);
    check("passport.number", before.passport.number, after.passport.number);
    return out;
}

std::string describeIdentityChanges(const std::vector<IdentityChange> &changes) {
    std::string out;
    for (const IdentityChange &c : changes) {
        if (!out.empty()) out += "；";
        out += c.field + ": " + c.before + " → " + c.after;
    }
    return out;
}
