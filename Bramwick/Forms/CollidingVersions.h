#pragma once
// Filled versions that collide: two computers each filled "<form id>_<name>_v3.pdf" while apart,
// and the file synchroniser kept one of them as a conflict copy. Both fills are real work, so
// both are kept: the copy takes the next free version's name (its check summary comes along).
#include <QString>
#include <vector>

struct RenamedVersion {
    QString from;  // the conflict copy
    QString to;    // the version it became
};

// Renames every conflict copy of a filled version in the member folder to the next free version
// of its form and name; never replaces a file. What was renamed.
std::vector<RenamedVersion> keepCollidingVersions(const QString &memberFolder);
