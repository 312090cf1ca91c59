#pragma once
// Detail area of an archive without cases: offers the sample cases and a new case.
#include "Views/Common/EmptyState.h"

class EmptyArchiveView : public EmptyState {
    Q_OBJECT
public:
    explicit EmptyArchiveView(const QString &archiveFolder = {}, QWidget *parent = nullptr);
signals:
    void seedRequested();
    void newCaseRequested();
    void openFolderRequested();
    void chooseFolderRequested();
};
