#include "Model/MemberLock.h"

#include <QDir>
#include <QStorageInfo>

MemberLock::MemberLock(const QString &memberFolder, int waitMs)
    : folder_(memberFolder), file_(std::make_unique<QLockFile>(QDir(memberFolder).filePath(QString::fromLatin1(fileName)))) {
    file_->setStaleLockTime(stalenessMs);
    locked_ = file_->tryLock(waitMs);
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
