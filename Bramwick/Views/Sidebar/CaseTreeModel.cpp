/*
 * Presents the store's cases as a two-level tree. Top-level rows are the cases that pass the
 * filter, and their children are the members shown for each. rows_ maps each visible case row to
 * its store index and the store indices of its listed members. Search texts are rebuilt whenever
 * the store changes, and every filter pass is a full model reset. An index's internal id is 0 for
 * a case and the case row plus one for a member, which is how parent() and data() find the owning
 * case.
 */
#include "Views/Sidebar/CaseTreeModel.h"

#include <QFileInfo>

#include "Model/CaseFilter.h"
#include "Model/MemberRole.h"

CaseTreeModel::CaseTreeModel(AppStore *store, QObject *parent) : QAbstractItemModel(parent), store_(store) {
    connect(store_, &AppStore::casesChanged, this, &CaseTreeModel::storeChanged);
    connect(store_, &AppStore::rootURLChanged, this, &CaseTreeModel::storeChanged);
    // Builds the search texts and rows for the store as it is now.
    storeChanged();
}

void CaseTreeModel::storeChanged() {
    const auto &cases = store_->cases();
    caseTexts_.clear();
    memberTexts_.clear();
    caseTexts_.reserve(cases.size());
    // One member list per case, at the same index as caseTexts_, so applyFilter() can address both
    // by the store's case index.
    memberTexts_.reserve(cases.size());
    for (const CaseItem &c : cases) {
        caseTexts_.push_back(caseSearchText(c));
        std::vector<QString> members;
        members.reserve(c.members.size());
        for (const MemberItem &m : c.members) members.push_back(memberSearchText(m));
        memberTexts_.push_back(std::move(members));
    }
    applyFilter();
}

void CaseTreeModel::setFilterText(const QString &text) {
    if (text == filter_) return;
    filter_ = text;
    applyFilter();
}

void CaseTreeModel::applyFilter() {
    beginResetModel();
    rows_.clear();
    // An empty needle lists every case with all its members.
    const QString needle = searchNeedle(filter_);
    const auto &cases = store_->cases();
    rows_.reserve(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        Row row{int(i), {}, false};
        const bool caseHit = needle.isEmpty() || caseTexts_[i].contains(needle);
        for (size_t m = 0; m < cases[i].members.size(); ++m)
            if (!needle.isEmpty() && memberTexts_[i][m].contains(needle)) {
                row.members.push_back(int(m));
                row.memberFound = true;
            }
        // If any member matched, only the matching members are listed, even when the case name
        // also matched. Otherwise a matching case lists all its members. For example, a filter
        // that finds one of three members shows that case with one child and memberFound set, and
        // the sidebar opens it.
        if (!row.memberFound) {
            if (!caseHit) continue;
            for (size_t m = 0; m < cases[i].members.size(); ++m) row.members.push_back(int(m));
        }
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

const CaseItem *CaseTreeModel::caseAt(int row) const {
    if (row < 0 || size_t(row) >= rows_.size()) return nullptr;
    const auto &cases = store_->cases();
    const int i = rows_[size_t(row)].caseIndex;
    // Guards against a row whose store index is no longer in the store.
    return size_t(i) < cases.size() ? &cases[size_t(i)] : nullptr;
}

QModelIndex CaseTreeModel::index(int row, int column, const QModelIndex &parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return size_t(row) < rows_.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0) return {};  // members have no children
    const int caseRow = parent.row();
    if (size_t(caseRow) >= rows_.size() || size_t(row) >= rows_[size_t(caseRow)].members.size()) return {};
    // The id is offset by one so that 0 stays reserved for cases. For example, member 2 under
    // visible case row 4 carries id 5.
    return createIndex(row, 0, quintptr(caseRow + 1));
}

QModelIndex CaseTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    // Reverses that offset: id 5 gives parent case row 4.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int CaseTreeModel::rowCount(const QModelIndex &parent) const {
    if (!parent.isValid()) return int(rows_.size());
    if (parent.internalId() != 0 || size_t(parent.row()) >= rows_.size()) return 0;
    return int(rows_[size_t(parent.row())].members.size());
}

QVariant CaseTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return {};
    const bool isCase = index.internalId() == 0;
    const int caseRow = isCase ? index.row() : int(index.internalId() - 1);
    const CaseItem *c = caseAt(caseRow);
    if (!c) return {};
    if (isCase) {
        switch (role) {
        case Qt::DisplayRole: return QFileInfo(c->folder).fileName();
        case FolderRole: return c->folder;
        case IsCaseRole: return true;
        case ProblemRole:
        // ProblemRole and the tooltip both carry the problem text. An empty problem gives a null
        // variant, which the delegate reads as an empty string.
        case Qt::ToolTipRole: return c->problem.isEmpty() ? QVariant() : QVariant(c->problem);
        case ConflictRole: {
            bool any = !c->conflicts.empty();
            // The case gets the conflict badge when the case itself or any of its members has
            // conflicts.
            for (const MemberItem &m : c->members) any = any || !m.conflicts.empty();
            return any ? QVariant(tr("有冲突")) : QVariant();
        }
        default: return {};
        }
    }
    const auto &members = rows_[size_t(caseRow)].members;
    if (size_t(index.row()) >= members.size()) return {};
    // The visible member row is mapped through rows_ to the member's index in the store's case.
    const MemberItem &m = c->members[size_t(members[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole: {
        const QString name = QString::fromStdString(m.profile.displayName);
        return name.isEmpty() ? QFileInfo(m.folder).fileName() : name;
    }
    case FolderRole: return m.folder;
    case IsCaseRole: return false;
    case SubtitleRole: return QString::fromStdString(memberRoleLabel(m.role));
    case ConflictRole: return m.conflicts.empty() ? QVariant() : QVariant(tr("有冲突"));
    case Qt::ToolTipRole:
        if (m.conflicts.empty()) return {};
        return tr("另一台电脑的修改以冲突副本保存，打开成员后点“合并…”处理");
    default: return {};
    }
}

QModelIndex CaseTreeModel::indexOfFolder(const QString &folder) const {
    for (size_t r = 0; r < rows_.size(); ++r) {
        const CaseItem *c = caseAt(int(r));
        if (!c) continue;
        if (c->folder == folder) return index(int(r), 0);
        // Cases whose folder is not a parent path of the target are skipped without scanning their
        // members. Only listed members can be found, so a filtered-out folder gives an invalid
        // index.
        if (!folder.startsWith(c->folder + u'/')) continue;
        const auto &members = rows_[r].members;
        for (size_t k = 0; k < members.size(); ++k)
            if (c->members[size_t(members[k])].folder == folder) return index(int(k), 0, index(int(r), 0));
    }
    return {};
}
