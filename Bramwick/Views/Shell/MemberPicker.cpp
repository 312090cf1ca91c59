/*
 * Dialog listing members under bold, unselectable case rows, filtered as the user types. fill()
 * rebuilds the tree from cases_ and keeps the current member while it is still listed.
 * chosenMember() gives the current row's folder only when that row is selectable, and
 * updateAccept() enables the accept button only then. Members with a problem are listed but
 * disabled, the problem shown as a tooltip.
 */
#include "Views/Shell/MemberPicker.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Model/CaseFilter.h"
#include "Views/Common/Icons.h"
#include "Views/Common/SheetLayout.h"
#include "Views/Common/Typography.h"
#include "Views/Sidebar/CaseOverview.h"

using namespace Typography;

namespace {

// The member's folder is stored in each row's item data under this role.
constexpr int kFolderRole = Qt::UserRole;

// Falls back to the last component of the folder path when the display name is empty.
QString memberName(const MemberItem &m) {
    const QString name = q(m.profile.displayName);
    return name.isEmpty() ? QFileInfo(m.folder).fileName() : name;
}

} // namespace

MemberPicker::MemberPicker(const std::vector<CaseItem> &cases, const QString &prompt, const QString &acceptText,
                           const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent), cases_(cases) {
    setObjectName(QStringLiteral("memberPicker"));
    setWindowTitle(tr("选择成员"));
    auto *v = SheetLayout::begin(this, tr("选择成员"));
    SheetLayout::addNote(v, prompt);
    filter_ = SheetLayout::addField(v, tr("按案件、姓名或护照号查找"), QString(), QStringLiteral("memberPickerFilter"));
    filter_->setFocus(Qt::OtherFocusReason);  // typing starts in the first field
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("memberPickerList"));
    list_->setHeaderHidden(true);
    list_->setColumnCount(1);
    list_->setRootIsDecorated(false);
    list_->setIconSize(QSize(18, 18));
    list_->setMinimumHeight(260);
    v->addWidget(list_, 1);
    accept_ = SheetLayout::addButtons(this, v, acceptText, QStringLiteral("memberPickerAccept"));
    connect(accept_, &QPushButton::clicked, this, [this] {
        // Guarded again, since the button could be clicked in the moment before updateAccept()
        // runs.
        if (!chosenMember().isEmpty()) accept();
    });
    connect(filter_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { updateAccept(); });
    // Only a member row that can be chosen accepts; case rows carry no folder and problem rows are
    // not selectable.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && !item->data(0, kFolderRole).toString().isEmpty() && (item->flags() & Qt::ItemIsSelectable))
            accept();
    });
    fill();
    // current may be a member folder or a case folder; choose() matches only member rows, so a
    // case folder finds nothing here and falls through to the loop below.
    if (current) choose(*current);
    if (chosenMember().isEmpty() && current) {
        // A case is selected: its first member that can be chosen.
        for (const CaseItem &c : cases_)
            if (c.folder == *current)
                for (const MemberItem &m : c.members)
                    if (choose(m.folder)) break;
    }
    updateAccept();
}

void MemberPicker::fill() {
    // Read before clear() so the choice can be restored after the rebuild.
    const QString chosen = chosenMember();
    const QString text = filter_->text();
    list_->clear();
    QIcon person = Icons::tinted(QStringLiteral("person.crop.circle.fill"), Icons::accent());
    // A white variant for the selected state keeps the icon visible on the highlight.
    person.addPixmap(Icons::pixmap(QStringLiteral("person.crop.circle.fill"), 18, Qt::white), QIcon::Selected);
    for (const CaseItem &c : cases_) {
        if (c.members.empty()) continue;
        const CaseMatch match = matchCase(c, text);
        if (!match.shown) continue;
        // If the filter matched particular members only those are listed; if it matched just the
        // case, all its members are.
        const bool anyFound = std::find(match.membersFound.begin(), match.membersFound.end(), true) != match.membersFound.end();
        auto *caseRow = new QTreeWidgetItem(list_, {QFileInfo(c.folder).fileName()});
        caseRow->setFlags(Qt::ItemIsEnabled);
        QFont bold = caseRow->font(0);
        bold.setBold(true);
        caseRow->setFont(0, bold);
        for (size_t i = 0; i < c.members.size(); ++i) {
            // The size check treats members beyond membersFound as not found.
            if (anyFound && !(i < match.membersFound.size() && match.membersFound[i])) continue;
            const MemberItem &m = c.members[i];
            auto *row = new QTreeWidgetItem(caseRow, {memberName(m) + QStringLiteral(" · ") + CaseOverview::memberSubtitle(m)});
            row->setIcon(0, person);
            row->setData(0, kFolderRole, m.folder);
            if (m.problem.isEmpty()) {
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                row->setFlags(Qt::NoItemFlags);
                row->setToolTip(0, m.problem);
            }
            // The earlier choice is restored only if its row can still be selected.
            if (m.folder == chosen && m.problem.isEmpty()) list_->setCurrentItem(row);
        }
        caseRow->setExpanded(true);
    }
    updateAccept();
}

QString MemberPicker::chosenMember() const {
    const QTreeWidgetItem *item = list_->currentItem();
    // Case rows and members with a problem are not selectable, so both give an empty string.
    if (!item || !(item->flags() & Qt::ItemIsSelectable)) return {};
    return item->data(0, kFolderRole).toString();
}

// Selects the first selectable row with that folder and returns true; on false the current row is
// left as it was.
bool MemberPicker::choose(const QString &memberFolder) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *caseRow = list_->topLevelItem(i);
        for (int j = 0; j < caseRow->childCount(); ++j) {
            QTreeWidgetItem *row = caseRow->child(j);
            if (row->data(0, kFolderRole).toString() == memberFolder && (row->flags() & Qt::ItemIsSelectable)) {
                list_->setCurrentItem(row);
                return true;
            }
        }
    }
    return false;
}

// Folders of the selectable member rows, in the order shown.
QStringList MemberPicker::shownMembers() const {
    QStringList out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *caseRow = list_->topLevelItem(i);
        for (int j = 0; j < caseRow->childCount(); ++j)
            if (caseRow->child(j)->flags() & Qt::ItemIsSelectable) out << caseRow->child(j)->data(0, kFolderRole).toString();
    }
    return out;
}

// setText emits textChanged, which refills the list.
void MemberPicker::setFilter(const QString &text) { filter_->setText(text); }

void MemberPicker::updateAccept() { accept_->setEnabled(!chosenMember().isEmpty()); }
