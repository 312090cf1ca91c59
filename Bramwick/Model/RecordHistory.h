#pragma once
// The member's earlier records, kept before every import: a copy of profile.json, application.json
// and the forms' values files in "<member>/.history/<time>/", the newest 20 kept. An import that
// went wrong (another client's PDF, a mistaken JSON) is taken back with restoreRecords.
#include <QString>
#include <QStringList>

constexpr int kKeptRecordSnapshots = 20;

QString recordHistoryFolder(const QString &memberFolder);
// The message when ".history" is not a plain folder of the member's (a link, a file): then no
// snapshot is made, read or pruned there, and an import that needs one does not go ahead.
extern const QString kHistoryNotOwn;
// Copies the member's record files into a new snapshot and drops the oldest beyond the kept
// number. False when the copy could not be made (then the import must not go ahead).
bool keepRecordsBeforeChange(const QString &memberFolder);
// The snapshots, newest first (folder names are their times).
QStringList recordSnapshots(const QString &memberFolder);
// Puts the records of snapshot n (1 = newest) back, after keeping the current ones as a snapshot
// of their own. The message when it cannot; empty on success.
QString restoreRecords(const QString &memberFolder, int n);
