// bramwick-cli restore MEMBER_FOLDER [N]: puts back the member's records as they were before an
// earlier import (N = 1, the default, is the newest kept copy); the records replaced are kept too.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Model/MemberLock.h"
#include "Model/RecordHistory.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

int runRestore(const QStringList &args) {
    bool numeric = true;
    const int n = args.size() == 2 ? args[1].toInt(&numeric) : 1;
    if (args.isEmpty() || args.size() > 2 || !numeric) {
        printErr(QStringLiteral("usage: bramwick-cli restore MEMBER_FOLDER [N]   (N: 1 = the newest kept copy)"));
        return kUsageError;
    }
    const QString member = QDir(args[0]).absolutePath();
    auto fail = [&](const QString &why) {
        printErr(QStringLiteral("bramwick-cli restore: %1: %2").arg(args[0], why));
        return 1;
    };
    if (!QFileInfo(member).isDir()) return fail(QStringLiteral("成员文件夹不存在"));
    if (const QString problem = memberFolderProblem(member); !problem.isEmpty()) return fail(problem);
    const MemberLock lock(member);
    if (!lock.locked()) return fail(lock.problem());
    const QStringList before = recordSnapshots(member);
    if (const QString problem = restoreRecords(member, n); !problem.isEmpty()) return fail(problem);
    const nlohmann::json answer = {{"restored", before[n - 1].toStdString()}, {"snapshots", recordSnapshots(member).size()}};
    std::fputs(prettyJSONText(answer).c_str(), stdout);
    return 0;
}
