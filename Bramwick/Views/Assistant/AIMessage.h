#pragma once
// One message of the assistant panel's conversation: the consultant's, the assistant's, one of the
// application's own checks of the member's records (with how serious it is), or the application's
// note of what it checks or could not check.
#include <QString>
#include <QUuid>

#include "Forms/MemberChecks.h"

struct AIMessage {
    enum class Role { user, assistant, check, note };
    QUuid id = QUuid::createUuid();
    Role role = Role::assistant;
    QString text;
    MemberFinding::Severity severity = MemberFinding::Severity::fine;  // of a check
};
