/*
 * Reads a conflict copy and the file it stands beside, then writes the consultant's merged bytes
 * over that file and moves the copy to the trash. readConflictFiles gives the bytes shown for
 * merging. resolveConflictCopy reads them again under the member folder's lock and writes only
 * when both files are byte for byte what was shown. Problems come back as text for the consultant,
 * and the text is empty when all went well.
 */
#include "Model/ConflictResolution.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "Model/ArchiveFileRead.h"
#include "Model/AtomicWrite.h"
#include "Model/MemberLock.h"

namespace {

qint64 limitFor(const QString &fileName) {
    return fileName == QLatin1String("case.json") ? kCaseFileLimit : kRecordFileLimit;
}

}  // namespace

QString conflictOriginalPath(const ConflictCopy &copy) {
    return QFileInfo(copy.path).dir().filePath(copy.originalName);
}

ConflictFiles readConflictFiles(const ConflictCopy &copy, QString &problem) {
    problem.clear();
    ConflictFiles files;
    const qint64 limit = limitFor(copy.originalName);
    const ArchiveFileRead theirs = readArchiveFile(copy.path, limit);
    if (!theirs.ok()) {
        // A copy that has gone since it was listed gets its own message; any other failure uses
        // the reader's wording.
        problem = theirs.status == ArchiveFileRead::Status::absent ? QStringLiteral("冲突副本已不在文件夹中")
                                                                   : theirs.problem(QFileInfo(copy.path).fileName(), limit);
        return files;
    }
    const QString original = conflictOriginalPath(copy);
    const ArchiveFileRead ours = readArchiveFile(original, limit);
    // A missing original is no problem: current stays empty and currentModified keeps its default,
    // so the merge can start from the copy alone.
    if (!ours.ok() && ours.status != ArchiveFileRead::Status::absent) {
        problem = ours.problem(copy.originalName, limit);
        return files;
    }
    files.copy = theirs.bytes;
    files.current = ours.bytes;
    files.copyModified = QFileInfo(copy.path).lastModified();
    if (ours.ok()) files.currentModified = QFileInfo(original).lastModified();
    return files;
}

QString resolveConflictCopy(const ConflictCopy &copy, const ConflictFiles &seen, const QByteArray &merged) {
    const QString folder = QFileInfo(copy.path).absolutePath();
    const MemberLock lock(folder, 5000);
    if (!lock.locked()) return lock.problem();
    QString problem;
    const ConflictFiles now = readConflictFiles(copy, problem);
    if (!problem.isEmpty()) return problem;
    // If either file changed after it was shown, the merge rests on old bytes, so nothing is
    // written.
    if (now.current != seen.current || now.copy != seen.copy)
        return QStringLiteral("%1 或冲突副本刚被修改过（另一台电脑的同步或另一个程序），请重新打开合并再选一次")
            .arg(copy.originalName);
    if (!writeFileAtomically(conflictOriginalPath(copy), merged))
        return QStringLiteral("无法写入 %1：%2").arg(copy.originalName, lastWriteProblem());
    // Qt makes the home trash only inside a data folder that exists (a fresh account may have none).
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!QFile::moveToTrash(copy.path))
        return QStringLiteral("已写入合并结果，但冲突副本 %1 无法移到废纸篓：请手动移走它")
            .arg(QFileInfo(copy.path).fileName());
    return {};
}
