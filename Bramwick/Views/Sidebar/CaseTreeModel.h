#pragma once
// The archive as a two-level tree for the sidebar: cases, and under each case its members. Rows
// refer to the store's cases by position and are rebuilt when the store's cases change; the quick
// filter searches texts prepared once per load, so a keystroke over thousands of cases stays light.
#include <QAbstractItemModel>
#include <QString>
#include <vector>

#include "Model/AppStore.h"

class CaseTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // ConflictRole: "有冲突" for a member with conflict copies and for a case with one (of case.json
    // or of a member's file); null otherwise.
    enum Role { FolderRole = Qt::UserRole + 1, IsCaseRole, SubtitleRole, ProblemRole, ConflictRole };

    explicit CaseTreeModel(AppStore *store, QObject *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const { return filter_; }
    // The row of a case or member folder; invalid when it is not shown.
    QModelIndex indexOfFolder(const QString &folder) const;
    // True when the filter found one of the case's members (the case is then shown open).
    bool memberFound(int caseRow) const { return caseRow >= 0 && size_t(caseRow) < rows_.size() && rows_[size_t(caseRow)].memberFound; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Row {
        int caseIndex;
        std::vector<int> members;  // member positions shown
        bool memberFound = false;
    };
    void storeChanged();
    void applyFilter();
    const CaseItem *caseAt(int row) const;

    AppStore *store_;
    QString filter_;
    std::vector<Row> rows_;
    std::vector<QString> caseTexts_;
    std::vector<std::vector<QString>> memberTexts_;
};
