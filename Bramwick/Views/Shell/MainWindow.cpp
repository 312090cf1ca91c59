/*
 * Builds the main window around the RootView: a toolbar holding only the assistant toggle, the
 * File, Edit and Help menus, the update checker and the FileOpener. The recent archives and the
 * automatic-update switch are kept in QSettings under the application's name. The first show may
 * start an update check, and updaterChanged() turns each change of the checker into a sheet or a
 * message box.
 */
#include "Views/Shell/MainWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include "Views/Common/Icons.h"
#include "Views/Common/SystemOpener.h"
#include "Model/AppStore.h"
#include "Updates/UpdateChecker.h"
#include "Views/Shell/FileOpener.h"
#include "Views/Member/MemberPage.h"
#include "Views/Shell/RootView.h"
#include "Views/Updates/UpdateSheet.h"

namespace {

const char *const kRecentKey = "recentArchives";
const char *const kAutoUpdateKey = "autoCheckUpdates";

// Each call opens a new QSettings on the same organisation and application, so every reader and
// writer in this file shares one store.
QSettings appSettings() { return QSettings(QStringLiteral("Bramwick"), QStringLiteral("Bramwick")); }

// Moves the folder to the front, dropping its earlier entry, and keeps at most eight: [B, A] plus
// A gives [A, B]; a ninth distinct folder pushes out the oldest.
void rememberArchive(const QString &folder) {
    QStringList recent = MainWindow::recentArchives();
    recent.removeAll(folder);
    recent.prepend(folder);
    while (recent.size() > 8) recent.removeLast();
    QSettings s = appSettings();
    s.setValue(QString::fromLatin1(kRecentKey), recent);
}

} // namespace

// An unset key gives an empty list.
QStringList MainWindow::recentArchives() { return appSettings().value(QString::fromLatin1(kRecentKey)).toStringList(); }

// %1 to %8 are filled in the order of the arg() values; all but the Qt version come from build
// macros.
QString MainWindow::aboutText() {
    return tr("<h3>Bramwick %1</h3>"
                          "<p>为加拿大移民顾问：案件存在本机，填写并校验 IMM 5257、IMM 1295 官方表单。客户的资料不离开这台电脑。</p>"
                          "<p>使用的库（版本，许可）：<br>"
                          "Qt %2 (LGPL-3.0)<br>QuickJS-ng %3 (MIT)<br>qpdf %4 (Apache-2.0)<br>pugixml %5 (MIT)<br>"
                          "nlohmann/json %6 (MIT)<br>OpenSSL %7 (Apache-2.0)<br>zlib %8 (zlib)</p>")
        .arg(QStringLiteral(BW_APP_VERSION), QString::fromLatin1(qVersion()), QStringLiteral(BW_QUICKJS_VERSION),
             QStringLiteral(BW_QPDF_VERSION), QStringLiteral(BW_PUGIXML_VERSION), QStringLiteral(BW_JSON_VERSION),
             QStringLiteral(BW_OPENSSL_VERSION), QStringLiteral(BW_ZLIB_VERSION));
}

// Order matters: root_ must exist before the toolbar connects to it, and updater_ before
// buildMenus() asks whether it is configured.
MainWindow::MainWindow(AppStore *store, QWidget *parent) : QMainWindow(parent), store_(store) {
    setObjectName("mainWindow");
    setWindowTitle(QStringLiteral("Bramwick"));
    setMinimumSize(900, 600);
    setUnifiedTitleAndToolBarOnMac(true);

    root_ = new RootView(store, this);
    setCentralWidget(root_);

    auto *bar = new QToolBar(this);
    bar->setObjectName("mainToolbar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(18, 18));
    // Hides the toolbar's entry in the context menu, so it cannot be switched off.
    bar->toggleViewAction()->setVisible(false);
    // The expanding spacer pushes the toggle to the right end.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    toggle_ = new QToolButton;
    toggle_->setObjectName("assistantToggle");
    toggle_->setAutoRaise(true);
    bar->addWidget(toggle_);
    addToolBar(Qt::TopToolBarArea, bar);

    connect(toggle_, &QToolButton::clicked, root_, &RootView::toggleAI);
    connect(root_, &RootView::showAIChanged, this, &MainWindow::updateToggle);
    // Sets the toggle's icon for the current state, since the signal only reports later changes.
    updateToggle(root_->showAI());

    updater_ = new UpdateChecker(UpdateChecker::configuredManifestURL(), QStringLiteral(BW_APP_VERSION), this);
    // A downloaded package is shown in its folder, never run.
    updater_->setOpener([this](const QString &path) { SystemOpener::open(QFileInfo(path).absolutePath(), this); });
    connect(updater_, &UpdateChecker::changed, this, &MainWindow::updaterChanged);
    connect(store_, &AppStore::rootURLChanged, this, [this] {
        if (store_->rootURL()) rememberArchive(*store_->rootURL());
    });
    // The folder already open at startup is remembered too, as rootURLChanged only fires on later
    // changes.
    if (store_->rootURL()) rememberArchive(*store_->rootURL());
    opener_ = new FileOpener(root_, this);
    buildMenus();
    resize(1180, 760);
}

void MainWindow::openFiles(const QStringList &paths) {
    // An empty list is not passed to the opener.
    if (!paths.isEmpty()) opener_->open(paths);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // showEvent runs on every show; the flag limits the automatic check to the first. The setting
    // counts as on when never stored.
    if (checkedOnce_) return;
    checkedOnce_ = true;
    if (updater_->configured() && appSettings().value(QString::fromLatin1(kAutoUpdateKey), true).toBool())
        updater_->checkForUpdate(false);
}

void MainWindow::updaterChanged() {
    // findChild keeps it to one UpdateSheet at a time.
    if (updater_->available() && !findChild<UpdateSheet *>()) {
        auto *sheet = new UpdateSheet(updater_, this);
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            sheet->deleteLater();
            // Clearing the available state on close keeps the next change from reopening the sheet
            // for the same update.
            if (updater_->available()) updater_->clearAvailable();
        });
        sheet->open();
        return;
    }
    if (updater_->upToDate()) {
        // The flag is cleared before the box, so "up to date" is reported once.
        updater_->clearUpToDate();
        QMessageBox::information(this, tr("检查更新"),
                                 tr("已是最新版本（v%1）。").arg(updater_->currentVersion()));
    } else if (userCheck_ && updater_->phase().kind == UpdateChecker::Phase::Kind::failed && !findChild<UpdateSheet *>()) {
        userCheck_ = false;
        QMessageBox::warning(this, tr("检查更新"), updater_->phase().message);
    }
}

QString MainWindow::sharedArchiveHelp() {
    return tr(
        "档案就是普通文件夹，用文件同步工具在几台电脑之间共享即可，不需要服务器：\n\n"
        "1. 在每台电脑上安装 Syncthing（Debian：apt install syncthing；Nextcloud 或 Dropbox 文件夹同样可用），"
        "把这个档案文件夹加为各台电脑之间共享的同一个文件夹。\n\n"
        "2. 在每台电脑的 Bramwick 中用“文件 → 打开档案文件夹…”选中这个共享文件夹。Bramwick 会在文件夹根部的 "
        ".stignore 中加上锁文件和未写完的临时文件，让它们只留在本机（你自己写的规则保持不变）。\n\n"
        "3. 两台电脑分开时改了同一位成员，同步后侧栏在该成员上标出“有冲突”：打开成员，点“合并…”逐项选定要保留的内容；"
        "冲突副本随后移到废纸篓。两边同时填出的同一版本 PDF 两份都保留，改名为下一个空闲的版本号。");
}

void MainWindow::buildMenus() {
    QMenu *file = menuBar()->addMenu(tr("文件"));
    file->addAction(tr("新建案件…"), QKeySequence::New, root_, &RootView::openNewCaseSheet);
    // A member for the case selected (or the case of the member selected).
    QAction *addMember = file->addAction(tr("添加成员…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this, [this] {
        if (const auto c = store_->selectedCase()) root_->openAddMemberSheet(c->folder);
    });
    addMember->setObjectName(QStringLiteral("addMemberAction"));
    auto updateAddMember = [this, addMember] { addMember->setEnabled(store_->selectedCase().has_value()); };
    connect(store_, &AppStore::selectionChanged, this, updateAddMember);
    connect(store_, &AppStore::casesChanged, this, updateAddMember);
    updateAddMember();
    file->addAction(tr("打开档案文件夹…"), QKeySequence::Open, root_, &RootView::chooseFolder);
    QMenu *recent = file->addMenu(tr("最近的档案"));
    recent->setObjectName(QStringLiteral("recentArchivesMenu"));
    // Rebuilt each time it opens, so a change to the stored list shows at once. Folders that no
    // longer exist appear disabled, and the click checks again.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const QString &folder : recentArchives())
            recent->addAction(QDir::toNativeSeparators(folder), this, [this, folder] {
                if (QFileInfo(folder).isDir()) store_->chooseFolder(folder);
            })->setEnabled(QFileInfo(folder).isDir());
        // An empty menu gets one disabled placeholder entry.
        if (recent->isEmpty()) recent->addAction(tr("（没有）"))->setEnabled(false);
    });
    QAction *shared = file->addAction(tr("共享档案…"), this, [this] {
        QMessageBox box(QMessageBox::Information, tr("共享档案"), tr("几位顾问共用一个档案"),
                        QMessageBox::Ok, this);
        box.setInformativeText(sharedArchiveHelp());
        box.exec();
    });
    shared->setObjectName(QStringLiteral("sharedArchiveHelp"));
    file->addSeparator();
    file->addAction(tr("退出"), QKeySequence::Quit, this, &QWidget::close);

    // Undo and redo of the member screen's record edits: the same history as its keys Ctrl+Z /
    // Ctrl+Shift+Z (what is being typed is committed as a step first).
    QMenu *edit = menuBar()->addMenu(tr("编辑"));
    // The keys are only written into the label after a tab, not bound to the action, so the
    // keystrokes themselves stay with the member screen.
    QAction *undo = edit->addAction(tr("撤销\tCtrl+Z"));
    QAction *redo = edit->addAction(tr("重做\tCtrl+Shift+Z"));
    auto page = [this] { return qobject_cast<MemberPage *>(root_->detailPage()); };
    // Pending typing is committed first so it counts as an undo step; both items are disabled when
    // the detail page is not a MemberPage.
    connect(edit, &QMenu::aboutToShow, this, [undo, redo, page] {
        MemberPage *p = page();
        if (p) p->commitEdits();
        undo->setEnabled(p && p->undoStack()->canUndo());
        redo->setEnabled(p && p->undoStack()->canRedo());
    });
    // The page is looked up again on trigger, since the detail page may have changed.
    connect(undo, &QAction::triggered, this, [page] { if (MemberPage *p = page()) p->undo(); });
    connect(redo, &QAction::triggered, this, [page] { if (MemberPage *p = page()) p->redo(); });

    QMenu *help = menuBar()->addMenu(tr("帮助"));
    // A build without an update address still shows the item, disabled, with a note.
    QAction *check = help->addAction(updater_->configured() ? tr("检查更新…")
                                                            : tr("检查更新…（此版本未设置更新地址）"));
    check->setObjectName(QStringLiteral("checkForUpdates"));
    check->setEnabled(updater_->configured());
    connect(check, &QAction::triggered, this, [this] {
        // Marks the check as user-started so updaterChanged() reports a failure.
        userCheck_ = true;
        updater_->checkForUpdate(true);
    });
    QAction *automatic = help->addAction(tr("自动检查更新"));
    automatic->setCheckable(true);
    automatic->setChecked(appSettings().value(QString::fromLatin1(kAutoUpdateKey), true).toBool());
    automatic->setEnabled(updater_->configured());
    // Stored at once; the next first show of a main window reads it.
    connect(automatic, &QAction::toggled, this, [](bool on) {
        QSettings s = appSettings();
        s.setValue(QString::fromLatin1(kAutoUpdateKey), on);
    });
    help->addSeparator();
    help->addAction(tr("关于 Bramwick"), this,
                    [this] { QMessageBox::about(this, tr("关于 Bramwick"), aboutText()); });
}

void MainWindow::updateToggle(bool shown) {
    // Icon and tooltip follow whether the assistant is shown.
    toggle_->setIcon(Icons::tinted(shown ? "sparkles.rectangle.stack.fill" : "sparkles", Icons::accent()));
    toggle_->setToolTip(shown ? tr("收起 AI 校对助手") : tr("打开 AI 校对助手（演示）"));
}
