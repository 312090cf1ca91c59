#include "Model/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

bool makePrivateFolder(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (!QDir().mkpath(info.absolutePath())) return false;
    // mkdir applies the permissions as it creates the folder: it is never open, even for a moment.
    return QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}
