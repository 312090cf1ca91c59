/*
 * Builds the window-modal warning shown before a whole case folder goes to the trash; the two
 * buttons are kept in members so confirmed() can compare the clicked button with the delete one.
 */
#include "Views/Sidebar/DeleteCaseConfirmation.h"

#include <QFileInfo>
#include <QPushButton>

#include "Views/Common/Icons.h"

QString DeleteCaseConfirmation::messageFor(const QString &caseFolder) {
    return tr("将把「") + QFileInfo(caseFolder).fileName() +
           tr("」整个案件文件夹移到废纸篓（可从废纸篓恢复）。");
}

DeleteCaseConfirmation::DeleteCaseConfirmation(const QString &caseFolder, QWidget *parent) : QMessageBox(parent) {
    setObjectName("deleteConfirmation");
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("删除案件"));
    setText(tr("删除案件"));
    setInformativeText(messageFor(caseFolder));
    auto *del = addButton(tr("删除"), QMessageBox::DestructiveRole);
    del->setObjectName("confirmDeleteButton");
    del->setStyleSheet("QPushButton { color: #c62828; }");
    auto *cancel = addButton(tr("取消"), QMessageBox::RejectRole);
    cancel->setObjectName("cancelDeleteButton");
    // Cancel is both the default and the escape button, so Return or Escape never deletes.
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    delete_ = del;
    cancel_ = cancel;
}
