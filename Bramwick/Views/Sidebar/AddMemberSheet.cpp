/*
 * Builds the add-member dialog from the given defaults, and its accessors read the chosen values
 * back. The role picker's segments follow offeredRoles() in order, so a segment index and a role
 * convert through that same list both ways. The kind picker has two segments: visit at 0 and work
 * at 1. Pressing the add button emits add() and then closes the dialog with accept().
 */
#include "Views/Sidebar/AddMemberSheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Views/Sidebar/NewCaseSheet.h"
#include "Views/Common/SegmentedControl.h"
#include "Views/Common/SheetLayout.h"
#include "Views/Common/Typography.h"

using namespace Typography;

// A function-local static, built on the first call; every caller gets the same vector, so the
// constructor and role() always agree on index order.
const std::vector<MemberRole> &AddMemberSheet::offeredRoles() {
    static const std::vector<MemberRole> roles = {MemberRole::spouse, MemberRole::child, MemberRole::other};
    return roles;
}

AddMemberSheet::AddMemberSheet(ApplicationKind kind, MemberRole role, const QString &program, const QString &name,
                               QWidget *parent)
    : QDialog(parent) {
    setObjectName("addMemberSheet");
    setWindowTitle(tr("添加成员"));
    auto *v = SheetLayout::begin(this, tr("添加成员"));

    QStringList roleLabels;
    // Starting at 1 means a role that is not in offeredRoles() never matches in the loop, so
    // segment 1 (child) stays selected.
    int roleIndex = 1;
    for (size_t i = 0; i < offeredRoles().size(); ++i) {
        roleLabels << q(memberRoleLabel(offeredRoles()[i]));
        if (offeredRoles()[i] == role) roleIndex = int(i);
    }
    role_ = new SegmentedControl(roleLabels);
    role_->setObjectName("rolePicker");
    role_->setCurrentIndex(roleIndex);
    SheetLayout::addPicker(v, tr("家庭角色"), role_);

    kind_ = new SegmentedControl({NewCaseSheet::kindSegmentLabel(ApplicationKind::visit),
                                  NewCaseSheet::kindSegmentLabel(ApplicationKind::work)});
    kind_->setObjectName("kindPicker");
    // Every kind other than work opens on the visit segment.
    kind_->setCurrentIndex(kind == ApplicationKind::work ? 1 : 0);
    SheetLayout::addPicker(v, tr("申请类型"), kind_);

    program_ = SheetLayout::addField(v, tr("类别（如 C11、TRV）"), program, "programField");
    name_ = SheetLayout::addField(v, tr("成员姓名"), name, "nameField");
    program_->setFocus(Qt::OtherFocusReason);  // typing starts in the first field
    SheetLayout::addNote(v, tr("会在本案件文件夹下新建该成员子文件夹，含自己的 profile.json 与 application.json；"
                                           "申请类型/字段各成员独立。"));
    QPushButton *ok = SheetLayout::addButtons(this, v, tr("添加"), "addButton");
    connect(ok, &QPushButton::clicked, this, [this] {
        emit add();
        accept();
    });
}

ApplicationKind AddMemberSheet::kind() const {
    return kind_->currentIndex() == 1 ? ApplicationKind::work : ApplicationKind::visit;
}
MemberRole AddMemberSheet::role() const {
    const int i = role_->currentIndex();
    // An index outside the list, such as -1 with no segment selected, falls back to child, the
    // same default the constructor uses.
    return i >= 0 && i < int(offeredRoles().size()) ? offeredRoles()[size_t(i)] : MemberRole::child;
}
QString AddMemberSheet::program() const { return program_->text(); }
QString AddMemberSheet::name() const { return name_->text(); }
