#pragma once
// The question asked before an import changes who a member is: the differences in the
// consultant's words ("姓：CHEN → LI") and the answers 是 / 否.
#include <QString>

class QWidget;

// True when the consultant answers 是 (the same person); `differences` as
// describeIdentityChangesInWords gives them. The box's object name is "identityQuestion".
bool askIdentity(QWidget *parent, const QString &differences);
