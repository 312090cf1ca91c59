/*
 * Builds case-folded search texts for cases and their members, and checks a trimmed, case-folded
 * needle against them with a plain substring test.
 */
#include "Model/CaseFilter.h"

#include <QFileInfo>

QString caseSearchText(const CaseItem &item) { return QFileInfo(item.folder).fileName().toCaseFolded(); }

QString memberSearchText(const MemberItem &member) {
    const ClientProfile &p = member.profile;
    const QChar gap(u'\x1f');  // never typed, so no match runs across two texts
    return (QString::fromStdString(p.displayName) + gap + QString::fromStdString(p.name.family + " " + p.name.given) +
            gap + QString::fromStdString(p.name.given + " " + p.name.family) + gap +
            QFileInfo(member.folder).fileName() + gap + QString::fromStdString(p.passport.number))
        .toCaseFolded();
}

QString searchNeedle(const QString &text) { return text.trimmed().toCaseFolded(); }

CaseMatch matchCase(const CaseItem &item, const QString &text) {
    const QString needle = searchNeedle(text);
    CaseMatch match;
    match.membersFound.assign(item.members.size(), false);
    if (needle.isEmpty()) {
        match.shown = true;
        return match;
    }
    // For the needle "wang", a case folder named "Wang family" is shown even when no member
    // matches, and every membersFound entry then stays false; a member match alone also shows the
    // case.
    bool any = caseSearchText(item).contains(needle);
    for (size_t i = 0; i < item.members.size(); ++i) {
        match.membersFound[i] = memberSearchText(item.members[i]).contains(needle);
        any = any || match.membersFound[i];
    }
    match.shown = any;
    return match;
}
