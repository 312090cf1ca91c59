/*
 * Shows a ConflictMerge as a four-column table and keeps one choice per field, starting at the
 * proposal. setMerge replaces the merge and the choices inside one model reset, so choices_ always
 * has one entry per field. setChoice changes one row and repaints its value columns. data derives
 * every cell from the row's choice. The result column shows the kept value's text, with a note
 * when the choice was made by hand. A side column is tinted, and reports ChosenRole true, when its
 * value equals the kept one.
 */
#include "Views/Member/ConflictMergeModel.h"

#include <QColor>
#include <QCoreApplication>

#include "Views/Common/Icons.h"

ConflictMergeModel::ConflictMergeModel(QObject *parent) : QAbstractTableModel(parent) {}

void ConflictMergeModel::setMerge(const ConflictMerge &merge, const QString &currentHeader, const QString &copyHeader) {
    beginResetModel();
    merge_ = merge;
    // Every field starts on the merge's proposal, whatever was chosen for an earlier merge.
    choices_.assign(merge_.fields.size(), MergeChoice::proposal);
    currentHeader_ = currentHeader;
    copyHeader_ = copyHeader;
    endResetModel();
}

void ConflictMergeModel::setChoice(int row, MergeChoice choice) {
    // Ignores rows out of range and choices that do not change, so no needless dataChanged is
    // emitted.
    if (row < 0 || size_t(row) >= choices_.size() || choices_[size_t(row)] == choice) return;
    choices_[size_t(row)] = choice;
    // The current, copy and result columns all change: the marks on both sides and the result
    // text.
    emit dataChanged(index(row, currentColumn), index(row, resultColumn));
}

// The field column yields no choice, so a click on a field's name changes nothing.
std::optional<MergeChoice> ConflictMergeModel::choiceOfColumn(int column) {
    switch (column) {
    case currentColumn: return MergeChoice::current;
    case copyColumn: return MergeChoice::copy;
    case resultColumn: return MergeChoice::proposal;
    default: return std::nullopt;
    }
}

int ConflictMergeModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(merge_.fields.size());
}

int ConflictMergeModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnCount_; }

// Text of the value the row's choice keeps; the last return serves only a value outside the enum.
QString ConflictMergeModel::resultText(int row) const {
    const MergeField &f = merge_.fields[size_t(row)];
    switch (choices_[size_t(row)]) {
    case MergeChoice::current: return mergeValueText(merge_.kind, f.key, f.current);
    case MergeChoice::copy: return mergeValueText(merge_.kind, f.key, f.copy);
    case MergeChoice::proposal: return mergeValueText(merge_.kind, f.key, f.proposal);
    }
    return {};
}

QVariant ConflictMergeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= merge_.fields.size()) return {};
    const MergeField &f = merge_.fields[size_t(index.row())];
    const MergeChoice choice = choices_[size_t(index.row())];
    // A side is marked when what the merge keeps is that side's value.
    auto keeps = [&](const std::optional<nlohmann::json> &side) {
        const std::optional<nlohmann::json> &kept =
            choice == MergeChoice::current ? f.current : choice == MergeChoice::copy ? f.copy : f.proposal;
        // Compared by value, so more than one side can count as kept. For example, with current 5,
        // copy 7 and proposal 5 under the proposal choice, the current column is marked and the
        // copy column is not. Two absent values also compare equal.
        return kept == side;
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case fieldColumn: return f.label;
        case currentColumn: return mergeValueText(merge_.kind, f.key, f.current);
        case copyColumn: return mergeValueText(merge_.kind, f.key, f.copy);
        // A choice other than proposal appends the translated hand-chosen note to the kept value's
        // text.
        case resultColumn:
            return resultText(index.row()) + (choice == MergeChoice::proposal
                                                  ? QString()
                                                  : QCoreApplication::translate("ConflictMergeModel", "（手选）"));
        }
        return {};
    case ChosenRole:
        if (index.column() == currentColumn) return keeps(f.current);
        if (index.column() == copyColumn) return keeps(f.copy);
        return {};
    // A kept side gets the accent colour at 0.18 alpha; every other cell returns no value, so the
    // view's own background shows.
    case Qt::BackgroundRole: {
        const bool chosen = (index.column() == currentColumn && keeps(f.current)) ||
                            (index.column() == copyColumn && keeps(f.copy));
        if (!chosen) return {};
        QColor c = Icons::accent();
        c.setAlphaF(0.18);
        return c;
    }
    default: return {};
    }
}

// Only horizontal display text is given; the current and copy headers are the texts passed to
// setMerge.
QVariant ConflictMergeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case fieldColumn:
            return QCoreApplication::translate("ConflictMergeModel", "字段");
        case currentColumn:
            return currentHeader_;
        case copyColumn:
            return copyHeader_;
        case resultColumn:
            return QCoreApplication::translate("ConflictMergeModel", "合并后");
    }
    return {};
}
