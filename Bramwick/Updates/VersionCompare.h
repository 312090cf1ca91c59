#pragma once
// Whether an offered version is newer than the running one: dotted numbers compared piece by
// piece, missing pieces as 0 (1.2 equals 1.2.0), a piece that is not a number as 0 (2.0-beta is 2.0).
#include <QString>

bool isNewer(const QString &remote, const QString &current);
