#pragma once
// The fields of a conflict merge as a table: the field, the file's value, the copy's value and
// what the merge keeps. The chosen value is marked; choosing a cell of a side keeps that side.
#include <QAbstractTableModel>
#include <vector>

#include "Import/ConflictMerge.h"

class ConflictMergeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { fieldColumn, currentColumn, copyColumn, resultColumn, columnCount_ };
    enum Role { ChosenRole = Qt::UserRole + 1 };

    explicit ConflictMergeModel(QObject *parent = nullptr);

    void setMerge(const ConflictMerge &merge, const QString &currentHeader, const QString &copyHeader);
    const ConflictMerge &merge() const { return merge_; }
    const std::vector<MergeChoice> &choices() const { return choices_; }
    void setChoice(int row, MergeChoice choice);
    // The choice a click on a cell of that column makes (none for the field's name).
    static std::optional<MergeChoice> choiceOfColumn(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString resultText(int row) const;

    ConflictMerge merge_;
    std::vector<MergeChoice> choices_;
    QString currentHeader_, copyHeader_;
};
