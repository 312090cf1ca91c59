#pragma once
// The merge sheet of one conflict copy: field by field, the file's value and the copy's side by
// side with each file's time and origin, the merge by the import rules as the proposal and the
// consultant's choice per field. "合并并保存" writes the result and moves the copy to the trash.
#include <QDialog>
#include <QPointer>

#include "Import/ConflictMerge.h"
#include "Model/ConflictCopy.h"
#include "Model/ConflictResolution.h"

class AppStore;
class ConflictMergeModel;
class QLabel;
class QPushButton;
class QTableView;

class ConflictMergeSheet : public QDialog {
    Q_OBJECT
public:
    ConflictMergeSheet(AppStore *store, const ConflictCopy &copy, QWidget *parent = nullptr);

    ConflictMergeModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    // Why the files could not be merged or the result not saved; empty otherwise.
    QString problem() const { return problem_; }
    // Writes the merge as chosen and moves the copy to the trash; closes the sheet on success.
    bool resolve();

signals:
    void resolved();

private:
    void fail(const QString &text);

    QPointer<AppStore> store_;
    ConflictCopy copy_;
    ConflictFiles seen_;
    ConflictMergeModel *model_ = nullptr;
    QTableView *table_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *ok_ = nullptr;
    QString problem_;
};
