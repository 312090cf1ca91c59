#pragma once
// The update dialog: the offered version and its notes, the download's progress or failure, and
// "稍后" / "下载更新".
#include <QDialog>

#include "Updates/UpdateChecker.h"

class QLabel;
class QProgressBar;
class QPushButton;

class UpdateSheet : public QDialog {
    Q_OBJECT
public:
    UpdateSheet(UpdateChecker *checker, QWidget *parent = nullptr);

    // Closed however (稍后/取消, Escape, the window's close button): a running download stops first.
    void reject() override;

private:
    void showPhase();

    UpdateChecker *checker_;
    QProgressBar *progress_ = nullptr;
    QLabel *phaseText_ = nullptr;
    QPushButton *later_ = nullptr;
    QPushButton *download_ = nullptr;
};
