#include "Model/CaseFilter.h"

#include <QFileInfo>

namespace {

bool has(const std::string &value, const QString &needle) {
    return !value.empty() && QString::fromStdString(value).contains(needle, Qt::CaseInsensitive);
}

bool has(const QString &value, const QString &needle) { return value.contains(needle, Qt::CaseInsensitive); }

} // namespace

CaseMatch matchCase(const CaseItem &item, const QString &text) {
    const QString needle = text.trimmed();
    CaseMatch match;
    match.membersFound.assign(item.members.size(), false);
    if (needle.isEmpty()) {
        match.shown = true;
        return match;
    }
    bool any = has(QFileInfo(item.folder).fileName(), needle);
    for (size_t i = 0; i < item.members.size(); ++i) {
        const MemberItem &m = item.members[i];
        const ClientProfile &p = m.profile;
        const std::string fullName = p.name.family + " " + p.name.given;
        const bool found = has(p.displayName, needle) || has(fullName, needle) || has(p.name.given + " " + p.name.family, needle) ||
                           has(QFileInfo(m.folder).fileName(), needle) || has(p.passport.number, needle);
        match.membersFound[i] = found;
        any = any || found;
    }
    match.shown = any;
    return match;
}
