#pragma once
// A shared archive keeps its machine-local files on each computer: the member locks and the
// temporaries of unfinished writes mean nothing on another machine. Syncthing marks a folder it
// shares with ".stfolder" and reads what to leave alone from ".stignore" at the folder's root;
// the archive adds its lines there and never changes a line of the user's.
#include <QString>
#include <QStringList>

// The lines the archive needs (a comment line first).
QStringList syncIgnoreLines();

// True when `root` is a folder Syncthing shares (it holds ".stfolder").
bool isSyncthingFolder(const QString &root);

// When `root` is a Syncthing folder, adds to its ".stignore" the archive's lines it lacks, after
// the user's own (which stay as they are). True when nothing had to be written or the write
// succeeded; false when the file could not be read or written.
bool ensureSyncIgnore(const QString &root);
