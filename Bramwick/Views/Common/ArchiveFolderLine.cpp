/*
 * Builds the archive-folder line: a folder icon, a selectable path label, and two tool buttons
 * whose clicks are passed on unchanged as openRequested and chooseRequested. The widget only
 * raises those signals, and whoever connects them does the opening or choosing. When not stacked,
 * everything shares one row and the path takes the spare width. When stacked, the buttons get
 * their own row under the path, and stretches on both sides centre each row.
 */
#include "Views/Common/ArchiveFolderLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

// The platform macro picks the text at compile time, so a build contains only one of the three
// names.
QString fileManagerName() {
#if defined(Q_OS_MACOS)
    return QCoreApplication::translate("ArchiveFolderLine", "访达");
#elif defined(Q_OS_WIN)
    return QCoreApplication::translate("ArchiveFolderLine", "文件资源管理器");
#else
    return QCoreApplication::translate("ArchiveFolderLine", "文件管理器");
#endif
}

ArchiveFolderLine::ArchiveFolderLine(const QString &folder, bool stacked, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("archiveFolderLine"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *h = stacked ? new QHBoxLayout : top;
    h->setSpacing(8);
    if (stacked) top->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("folder"), 16, Icons::secondaryText()));
    top->addWidget(icon);
    auto *path =
        label(QCoreApplication::translate("ArchiveFolderLine", "档案文件夹：") + QDir::toNativeSeparators(folder),
              Style::callout, Tone::secondary);
    path->setObjectName(QStringLiteral("archivePath"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The path wraps only in the wide form. In the stacked form it stays on one line between the
    // two centring stretches.
    path->setWordWrap(!stacked);
    top->addWidget(path, stacked ? 0 : 1);
    if (stacked) {
        top->addStretch(1);
        h->addStretch(1);
    }
    outer->addLayout(top);
    if (stacked) outer->addLayout(h);
    auto *open = new QToolButton;
    open->setObjectName(QStringLiteral("openArchiveFolder"));
    // %1 is filled with fileManagerName(), for example "在访达中打开" on macOS.
    open->setText(QCoreApplication::translate("ArchiveFolderLine", "在%1中打开").arg(fileManagerName()));
    connect(open, &QToolButton::clicked, this, &ArchiveFolderLine::openRequested);
    h->addWidget(open);
    auto *choose = new QToolButton;
    choose->setObjectName(QStringLiteral("chooseArchiveFolder"));
    choose->setText(QCoreApplication::translate("ArchiveFolderLine", "换一个档案文件夹…"));
    connect(choose, &QToolButton::clicked, this, &ArchiveFolderLine::chooseRequested);
    h->addWidget(choose);
    if (stacked) h->addStretch(1);
}
