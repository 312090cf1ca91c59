#pragma once
// Resolving a conflict copy: the merged text replaces the file the copy is a copy of, and the copy
// goes to the trash (never deleted outright, so the other computer's version can still be had).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "Model/ConflictCopy.h"

// The two files of a conflict as read when the merge was proposed.
struct ConflictFiles {
    QByteArray current;      // the file (empty when it is gone)
    QByteArray copy;         // the conflict copy
    QDateTime currentModified, copyModified;
};

// Reads both files (regular files within the archive's size limits); `problem` says why not.
ConflictFiles readConflictFiles(const ConflictCopy &copy, QString &problem);

// The file the copy is a copy of, beside it.
QString conflictOriginalPath(const ConflictCopy &copy);

// Writes `merged` over the file and moves the copy to the trash, under the folder's lock. Nothing
// is written when either file changed since `seen` was read. Empty on success, else the reason.
QString resolveConflictCopy(const ConflictCopy &copy, const ConflictFiles &seen, const QByteArray &merged);
