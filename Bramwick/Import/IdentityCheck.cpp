/*
 * Compares four identity fields of two profiles and describes the differences in two ways: with
 * the field keys, or with the consultant's Chinese words. A field is reported only when both
 * values are non-empty and differ, so filling in a blank or clearing a value is never counted as a
 * change.
 */
#include "Import/IdentityCheck.h"

std::vector<IdentityChange> identityChanges(const ClientProfile &before, const ClientProfile &after) {
    std::vector<IdentityChange> out;
    auto check = [&](const char *field, const std::string &was, const std::string &now) {
        // Example: family name "" → "WANG" is not reported, but "ZHANG" → "WANG" is.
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
        // Entries are joined by a full-width semicolon, with none before the first; no changes
        // give an empty text.
        if (!out.empty()) out += "；";
        out += c.field + ": " + c.before + " → " + c.after;
    }
    return out;
}

std::string identityFieldWord(const std::string &field) {
    if (field == "name.family") return "姓";
    if (field == "name.given") return "名";
    if (field == "dob") return "出生日期";
    if (field == "passport.number") return "护照号码";
    // An unknown field name is returned as it stands.
    return field;
}

std::string describeIdentityChangesInWords(const std::vector<IdentityChange> &changes) {
    std::string out;
    for (const IdentityChange &c : changes) {
        if (!out.empty()) out += "；";
        out += identityFieldWord(c.field) + "：" + c.before + " → " + c.after;
    }
    return out;
}
