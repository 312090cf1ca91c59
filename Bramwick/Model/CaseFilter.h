#pragma once
// The sidebar's quick filter: which cases and members a typed text finds. A case is found by its
// folder name; a member by its display name, family and given name, folder name or passport
// number. Letter case does not matter; white space at either end is ignored.
#include <QString>
#include <vector>

#include "Model/AppStore.h"

struct CaseMatch {
    bool shown = false;                // the case is listed
    std::vector<bool> membersFound;    // per member of the case: found by the text itself
};

// An empty text finds every case and no member in particular.
CaseMatch matchCase(const CaseItem &item, const QString &text);

// The texts a filter looks in, case-folded: once per load, then every keystroke only searches them.
QString caseSearchText(const CaseItem &item);
QString memberSearchText(const MemberItem &member);
// The filter text as it is searched for (trimmed, case-folded); empty finds everything.
QString searchNeedle(const QString &text);
