/*
 * Asks the consultant, in a modal box, whether an import that changes a member's identity still
 * concerns the same person, and lists each difference on its own line.
 */
#include "Views/Import/IdentityQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

bool askIdentity(QWidget *parent, const QString &differences) {
    auto tr = [](const char *text) { return QCoreApplication::translate("IdentityQuestion", text); };
    QMessageBox box(QMessageBox::Question, tr("确认导入"), tr("这次导入会改变成员的身份："), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("identityQuestion"));
    QString list = differences;
    list.replace(QCoreApplication::translate("IdentityQuestion", "；"), QStringLiteral("\n"));
    box.setInformativeText(list + QStringLiteral("\n\n") + tr("确是同一人吗？选“否”则不导入，成员的资料保持原样。"));
    QPushButton *yes = box.addButton(tr("是"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("identityYes"));
    QPushButton *no = box.addButton(tr("否"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("identityNo"));
    // 否 is both the default and the escape button, so Enter, Esc and closing the box all count as
    // 否, and the function then returns false.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
