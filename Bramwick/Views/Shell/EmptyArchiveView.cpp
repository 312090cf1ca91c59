/*
 * Placeholder for an archive with no cases. Its two buttons, and the optional footer line, only
 * re-emit this view's signals; seeding, creating, opening and choosing are done by the receiver.
 */
#include "Views/Shell/EmptyArchiveView.h"

#include <QCoreApplication>

#include "Views/Common/ArchiveFolderLine.h"

EmptyArchiveView::EmptyArchiveView(const QString &archiveFolder, QWidget *parent)
    : EmptyState("folder.badge.plus", QCoreApplication::translate("EmptyArchiveView", "这个档案文件夹还没有案件"),
                 QCoreApplication::translate("EmptyArchiveView", "新建一个案件，或先灌入几个演示案件体验全流程。"),
                 parent) {
    setObjectName("emptyArchiveView");
    auto *seed = addButton(QCoreApplication::translate("EmptyArchiveView", "添加演示案件"), true, "seedButton");
    auto *create = addButton(QCoreApplication::translate("EmptyArchiveView", "新建案件…"), false, "newCaseButton");
    connect(seed, &QPushButton::clicked, this, &EmptyArchiveView::seedRequested);
    connect(create, &QPushButton::clicked, this, &EmptyArchiveView::newCaseRequested);
    // An empty path (the header's default) leaves out the footer, because there is no folder to
    // show or open.
    if (!archiveFolder.isEmpty()) {
        auto *line = new ArchiveFolderLine(archiveFolder, true);
        connect(line, &ArchiveFolderLine::openRequested, this, &EmptyArchiveView::openFolderRequested);
        connect(line, &ArchiveFolderLine::chooseRequested, this, &EmptyArchiveView::chooseFolderRequested);
        addFooter(line);
    }
}
