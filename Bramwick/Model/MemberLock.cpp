/*
 * Takes a member folder's QLockFile in two tries: first at once, then, after clearing a lock whose
 * holder ran on another computer, with a timed wait. holder parses the lock file's lines itself,
 * and problem turns QLockFile's error into a message for the user.
 */
#include "Model/MemberLock.h"

#include <QDir>
#include <QStorageInfo>
#include <QSysInfo>

#include "Model/ArchiveFileRead.h"

MemberLock::MemberLock(const QString &memberFolder, int waitMs)
    : folder_(memberFolder), file_(std::make_unique<QLockFile>(QDir(memberFolder).filePath(QString::fromLatin1(fileName)))) {
    file_->setStaleLockTime(stalenessMs);
    // An immediate first try lets a lock from another computer be found and cleared before any
    // waiting is spent on it.
    locked_ = file_->tryLock(0);
    if (!locked_ && file_->error() == QLockFile::LockFailedError) {
        const auto held = holder(memberFolder);
        // Only a lock written elsewhere is removed here. A local holder's lock is left to the
        // timed try and its staleness time.
        if (held && held->elsewhere()) file_->removeStaleLockFile();
    }
    if (!locked_) locked_ = file_->tryLock(waitMs);
}

std::optional<MemberLock::Holder> MemberLock::holder(const QString &memberFolder) {
    // QLockFile's own lines: process id, program, host, machine id (then the boot id).
    const ArchiveFileRead read = readArchiveFile(QDir(memberFolder).filePath(QString::fromLatin1(fileName)), 4096);
    if (!read.ok()) return std::nullopt;
    const QList<QByteArray> lines = read.bytes.split('\n');
    // The pid, program and host lines are needed: with fewer lines, or a pid that is not a number,
    // the file names no holder.
    if (lines.size() < 3) return std::nullopt;
    bool ok = false;
    Holder h;
    h.pid = lines[0].trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    h.program = QString::fromUtf8(lines[1]);
    h.host = QString::fromUtf8(lines[2]);
    if (lines.size() > 3) h.machineId = lines[3].trimmed();
    return h;
}

bool MemberLock::Holder::elsewhere() const {
    const QByteArray ours = QSysInfo::machineUniqueId();
    // Machine ids decide when both sides have one; otherwise host names do, and an empty host
    // never counts as elsewhere.
    if (!machineId.isEmpty() && !ours.isEmpty()) return machineId != ours;
    return !host.isEmpty() && host != QSysInfo::machineHostName();
}

QString MemberLock::problem() const {
    if (locked_) return {};
    switch (file_->error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("另一个程序正在修改这位成员的资料，请稍后再试");
    case QLockFile::PermissionError:
        return QStringLiteral("成员文件夹不可写");
    default:
        // The lock file holds a few bytes: on a full disk it cannot be written, and that is the cause.
        if (const QStorageInfo disk(folder_); disk.isValid() && disk.bytesAvailable() < 4096)
            return QStringLiteral("无法锁定成员文件夹：磁盘已满");
        return QStringLiteral("无法锁定成员文件夹");
    }
}
