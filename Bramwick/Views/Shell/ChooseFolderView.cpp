/*
 * Placeholder shown when no archive folder is chosen: a message that names the platform's file
 * manager, and one button.
 */
#include "Views/Shell/ChooseFolderView.h"

#include <QCoreApplication>

#include "Views/Common/ArchiveFolderLine.h"

ChooseFolderView::ChooseFolderView(QWidget *parent)
    : EmptyState("folder.badge.questionmark", QCoreApplication::translate("ChooseFolderView", "先选择档案文件夹"),
                 QStringLiteral("每个案件一个子文件夹，家庭申请人各占一个成员子文件夹，生成的 PDF 和资料都存在里面，"
                                "在") +
                     fileManagerName() + QCoreApplication::translate("ChooseFolderView", "里随时可见、可备份。"),
                 parent) {
    setObjectName("chooseFolderView");
    auto *b = addButton(QCoreApplication::translate("ChooseFolderView", "选择文件夹…"), true, "chooseFolderButton");
    // A signal-to-signal connection: the view does not choose a folder itself, it leaves that to
    // whoever receives chooseRequested.
    connect(b, &QPushButton::clicked, this, &ChooseFolderView::chooseRequested);
}
