/*
 * Builds the dialog that gathers the kind, category and principal's name for a new case; the
 * caller reads kind(), program() and name() once create() fires. The kind picker has two segments,
 * visit at index 0 and work at index 1, and both the constructor and kind() rely on that order,
 * any index other than 1 reading as visit.
 */
#include "Views/Sidebar/NewCaseSheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Views/Common/SegmentedControl.h"
#include "Views/Common/SheetLayout.h"
#include "Views/Common/Typography.h"

using namespace Typography;

// Joins the kind's label and form name inside full-width brackets, translated under the
// NewCaseSheet context so this static function needs no instance.
QString NewCaseSheet::kindSegmentLabel(ApplicationKind kind) {
    return q(applicationKindLabel(kind)) + QCoreApplication::translate("NewCaseSheet", "（") +
           q(applicationKindFormName(kind)) + QCoreApplication::translate("NewCaseSheet", "）");
}

NewCaseSheet::NewCaseSheet(ApplicationKind kind, const QString &program, const QString &name, QWidget *parent)
    : QDialog(parent) {
    setObjectName("newCaseSheet");
    setWindowTitle(tr("新建案件"));
    auto *v = SheetLayout::begin(this, tr("新建案件"));

    kind_ = new SegmentedControl({kindSegmentLabel(ApplicationKind::visit), kindSegmentLabel(ApplicationKind::work)});
    kind_->setObjectName("kindPicker");
    kind_->setCurrentIndex(kind == ApplicationKind::work ? 1 : 0);
    SheetLayout::addPicker(v, tr("申请类型"), kind_);

    program_ = SheetLayout::addField(v, tr("类别（如 C11、TRV）"), program, "programField");
    name_ = SheetLayout::addField(v, tr("主申请人姓名"), name, "nameField");
    program_->setFocus(Qt::OtherFocusReason);  // typing starts in the first field

    SheetLayout::addNote(v, tr("会新建「类别-姓名」案件文件夹，内含同名主申请人子文件夹。申请类型决定本案走访问签还是工作许可，"
                                           "之后可在「申请信息」页修改。"));
    QPushButton *ok = SheetLayout::addButtons(this, v, tr("创建"), "createButton");
    // create() is emitted before accept(), so its slots read the fields while the dialog is still
    // open.
    connect(ok, &QPushButton::clicked, this, [this] {
        emit create();
        accept();
    });
}

ApplicationKind NewCaseSheet::kind() const {
    return kind_->currentIndex() == 1 ? ApplicationKind::work : ApplicationKind::visit;
}
QString NewCaseSheet::program() const { return program_->text(); }
QString NewCaseSheet::name() const { return name_->text(); }
