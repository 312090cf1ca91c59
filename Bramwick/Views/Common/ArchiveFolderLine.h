#pragma once
// Where the archive lives, said on the first screens: the folder's path, a button that opens it in
// the platform's file manager and one that chooses another archive folder.
#include <QString>
#include <QWidget>

// The platform's file manager as people call it: "访达" (macOS), "文件资源管理器" (Windows),
// "文件管理器" (Linux and others).
QString fileManagerName();

class ArchiveFolderLine : public QWidget {
    Q_OBJECT
public:
    // stacked: the path above the buttons, all centred (for the narrow empty-state column).
    explicit ArchiveFolderLine(const QString &folder, bool stacked = false, QWidget *parent = nullptr);
signals:
    void openRequested();
    void chooseRequested();
};
