#pragma once
// Folders of the archive hold passport numbers and addresses: the ones the application creates
// are open to their owner only (0700). Folders that already exist keep their permissions.
#include <QString>

// Creates `path` and any missing parents; the last one (the folder itself) private. True when the
// folder exists afterwards.
bool makePrivateFolder(const QString &path);
