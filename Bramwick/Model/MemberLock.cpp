#include "Model/MemberLock.h"

#include <QDir>

MemberLock::MemberLock(const QString &memberFolder, int waitMs)
    : file_(std::make_unique<QLockFile>(QDir(memberFolder).filePath(QString::fromLatin1(fileName)))) {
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
        return QStringLiteral("无法锁定成员文件夹");
    }
}
