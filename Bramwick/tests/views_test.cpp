// The main window's screens driven as a consultant would: real widgets over a temporary archive on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <memory>

#include "Model/AppStore.h"
#include "Model/BackgroundJob.h"
#include "LoopbackHttpServer.h"
#include "Updates/UpdateChecker.h"
#include "Views/Updates/UpdateSheet.h"
#include "ViewsTestSupport.h"
#include "Views/Assistant/AIBubble.h"
#include "Views/Assistant/AIChatPanel.h"
#include "Views/Sidebar/AddMemberSheet.h"
#include "Views/Common/AppStyle.h"
#include "Views/Sidebar/CaseSidebar.h"
#include "Views/Sidebar/DeleteCaseConfirmation.h"
#include "Views/Shell/AppIdentity.h"
#include "Views/Shell/QtTranslations.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Sidebar/NewCaseSheet.h"
#include "Views/Shell/RootView.h"
#include "Views/Common/SegmentedControl.h"

namespace {

// Keeps only the last path component, so assertions can compare folder names without depending on
// where the temporary archive lives.
QString name(const QString &path) { return QFileInfo(path).fileName(); }

// Each test gets a fresh temporary archive, a store opened on it and a shown main window. The
// members are destroyed in reverse order (window, store, archive), and TearDown releases the first
// two explicitly in that same order.
class ViewsTest : public ::testing::Test {
protected:
    // app() comes first so an application object exists before any widget is built. The ASSERT
    // stops the test before the store is pointed at a folder that was never created.
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        // The store is built with StartUp::none and only then opened on the temporary folder, so
        // every test starts from the same empty archive.
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        window_ = std::make_unique<MainWindow>(store_.get());
        window_->show();
        settle(50);
    }
    // The window was handed a raw pointer to the store, so the window is released before the store
    // it points at.
    void TearDown() override {
        window_.reset();
        store_.reset();
        settle(0);
    }

    RootView *root() const { return window_->rootView(); }
    CaseSidebar *sidebar() const { return root()->sidebar(); }
    // Makes an absolute path inside the archive. For example, path("C11-张三") gives
    // "<archive>/C11-张三", which is the form that store_->selection() and the sidebar's row lookups
    // compare against.
    QString path(const QString &rel) const { return QDir(archive_.path()).filePath(rel); }

    // Current (not yet deleted) widgets of a kind inside w.
    template <class T = QWidget> QList<T *> live(QWidget *w, const QString &objectName) const {
        // findChildren searches recursively. The isVisibleTo filter drops matches that are hidden,
        // so replaced rows or bubbles that still exist are not counted.
        QList<T *> out;
        for (T *c : w->findChildren<T *>(objectName))
            if (c->isVisibleTo(w)) out << c;
        return out;
    }
    // The names come back in the order the sidebar shows them, and the tests compare whole lists,
    // so order matters.
    QStringList caseRowNames() const { return sidebar()->shownCaseNames(); }
    // Clicks on the row of a case or member folder in the sidebar; false when it is not shown.
    bool clickRow(const QString &folder, bool twice = false) const {
        // The rectangle is empty when the row is not on screen, for example when its case is
        // collapsed or a filter hides it. In that case no click is sent.
        const QRect r = sidebar()->rowRect(folder);
        if (r.isEmpty()) return false;
        // Mouse events go to the tree's viewport, because a Qt item view receives mouse input on
        // its viewport and not on the view widget itself.
        QWidget *viewport = sidebar()->tree()->viewport();
        // A double click is how the sidebar toggles a case open or closed. A single click only
        // selects.
        if (twice) QTest::mouseDClick(viewport, Qt::LeftButton, {}, r.center());
        else QTest::mouseClick(viewport, Qt::LeftButton, {}, r.center());
        return true;
    }
    // Waits first so that a sheet opened by the preceding click or call has time to appear. It
    // then returns the first visible one, skipping any hidden instance with the same name, and
    // returns nullptr when there is none, which callers ASSERT against.
    template <class T> T *openSheet(const char *objectName) {
        settle(50);
        for (T *s : window_->findChildren<T *>(objectName))
            if (s->isVisible()) return s;
        return nullptr;
    }

    // Declared before the store and the window, so the folder outlives both of them during
    // destruction.
    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MainWindow> window_;
};

// Without openFolder the store has no archive, so the root shows the choose-folder page and the
// new-case button stays disabled.
TEST(ViewsShellTest, WithoutArchiveAsksForFolderAndDisablesPlus) {
    app();
    AppStore store(AppStore::StartUp::none);
    MainWindow window(&store);
    window.show();
    settle(50);
    EXPECT_GE(window.minimumWidth(), 900);
    EXPECT_GE(window.minimumHeight(), 600);
    EXPECT_EQ(window.rootView()->page(), RootView::Page::chooseFolder);
    EXPECT_EQ(window.rootView()->detailPage()->objectName(), "chooseFolderView");
    auto *plus = window.findChild<QToolButton *>("newCasePlusButton");
    ASSERT_NE(plus, nullptr);
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_EQ(window.findChild<QLabel *>("sidebarTitle")->text(), "案件");
    // The delay is read from the application-wide style, so this checks a setting that applies to
    // every widget, not to one window.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);
}

TEST(ViewsShellTest, TheApplicationNamesItsDesktopEntryAndDrawsItsIcon) {
    app();
    // Sets the desktop file name, the application name and the version; the version is compared
    // against the BW_APP_VERSION macro the build defines.
    applyAppIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "ca.bramwick.Bramwick");
    EXPECT_EQ(QCoreApplication::applicationName(), "Bramwick");
    EXPECT_EQ(QCoreApplication::applicationVersion(), BW_APP_VERSION);
    EXPECT_TRUE(QFile::exists(":/ca.bramwick.Bramwick.svg"));
    // Drawn from the SVG (Qt's SVG plugins, libqt6svg6): some pixel is painted.
    const QImage icon = QGuiApplication::windowIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    bool painted = false;
    for (int y = 0; y < icon.height() && !painted; ++y)
        for (int x = 0; x < icon.width() && !painted; ++x) painted = qAlpha(icon.pixel(x, y)) > 0;
    EXPECT_TRUE(painted);
}

// Qt's own dialogs and buttons speak Chinese with the rest of the application (Debian's
// qt6-translations-l10n, which scripts/setup.sh installs).
TEST(ViewsShellTest, QtsOwnDialogsAndButtonsSpeakChinese) {
    app();
    // When no translation file is found, the message prints the directory Qt reports for
    // translations, so the missing path shows up in the failure.
    ASSERT_TRUE(installQtTranslations(app())) << "qtbase_zh_CN.qm not found under "
                                              << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    // All four standard buttons are placed in one box so each one's text can be read back.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    struct Case {
        QDialogButtonBox::StandardButton button;
        const char *english;
    } cases[] = {{QDialogButtonBox::Ok, "OK"}, {QDialogButtonBox::Cancel, "Cancel"}, {QDialogButtonBox::Yes, "Yes"},
                 {QDialogButtonBox::No, "No"}};
    for (const Case &c : cases) {
        const QString text = buttons.button(c.button)->text();
        // There are two checks per button. The English word must be gone, and the text must
        // contain at least one CJK Unified Ideograph in the range U+4E00 to U+9FFF.
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.english))) << c.english << " reads " << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")))) << text.toStdString();
    }
    QFileDialog files;
    // DontUseNativeDialog forces Qt's widget-based file dialog. Only that dialog has the child
    // label named "lookInLabel".
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), "Look in:");
    // Taken out again: the other tests read the application's own texts only.
    for (QTranslator *t : app().findChildren<QTranslator *>()) QCoreApplication::removeTranslator(t);
}

TEST_F(ViewsTest, EmptyArchiveSeedsSampleCasesAndShowsWelcome) {
    // A valid but empty archive gets its own page, and unlike the no-archive case the new-case
    // button is enabled.
    EXPECT_EQ(root()->page(), RootView::Page::emptyArchive);
    EXPECT_TRUE(window_->findChild<QToolButton *>("newCasePlusButton")->isEnabled());
    auto *seed = root()->detailPage()->findChild<QPushButton *>("seedButton");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->text(), "添加演示案件");
    EXPECT_EQ(root()->detailPage()->findChild<QPushButton *>("newCaseButton")->text(), "新建案件…");

    // Seeding adds two sample cases. Afterwards nothing is selected, so the root falls back to the
    // welcome page instead of a case overview.
    QTest::mouseClick(seed, Qt::LeftButton);
    settle();

    ASSERT_EQ(store_->cases().size(), 2u);
    EXPECT_EQ(root()->page(), RootView::Page::welcome);
    EXPECT_EQ(root()->detailPage()->objectName(), "welcomeView");
    EXPECT_FALSE(store_->selection().has_value());
    const QStringList names = caseRowNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("C11-张三家庭")) << names.join(",").toStdString();
    // Only the prefix of the second sample's name is fixed, so exactly one shown name must start
    // with "TRV-".
    EXPECT_TRUE(names.filter(QRegularExpression("^TRV-.+")).size() == 1) << names.join(",").toStdString();
    EXPECT_TRUE(sidebar()->shownMemberNames().isEmpty()) << "cases start collapsed";
    // The first screens say where the archive lives, in the platform's own words.
    EXPECT_TRUE(root()->detailPage()->findChild<QLabel *>("archivePath")->text().contains(archive_.path()));
    EXPECT_TRUE(root()->detailPage()->findChild<QLabel *>("welcomeIntro")->text().contains("文件管理器"));
    EXPECT_FALSE(root()->detailPage()->findChild<QLabel *>("welcomeIntro")->text().contains("访达"));
    EXPECT_NE(root()->detailPage()->findChild<QToolButton *>("chooseArchiveFolder"), nullptr);
}

// Cancelling must leave both the store and the disk untouched. A second opening must show the
// default kind and empty fields again.
TEST_F(ViewsTest, CreateWithEmptyFieldsMakesWorkCaseAndOpensItsMember) {
    // A cancelled sheet creates nothing, and the next opening starts afresh.
    root()->openNewCaseSheet();
    auto *sheet = openSheet<NewCaseSheet>("newCaseSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), ApplicationKind::work);
    EXPECT_EQ(sheet->findChild<SegmentedControl *>("kindPicker")->labels(),
              QStringList({"访问签（IMM 5257）", "工作许可（IMM 1295）"}));
    // Kind and name are changed before cancelling, so the checks after reopening prove the sheet
    // does not carry them over.
    sheet->findChild<SegmentedControl *>("kindPicker")->setCurrentIndex(0);
    sheet->findChild<QLineEdit *>("nameField")->setText("张三");
    QTest::mouseClick(sheet->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store_->cases().empty());
    // The disk is checked as well as the store: no subfolder at all may appear under the archive.
    EXPECT_TRUE(QDir(archive_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    root()->openNewCaseSheet();
    sheet = openSheet<NewCaseSheet>("newCaseSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), ApplicationKind::work);
    EXPECT_TRUE(sheet->name().isEmpty());
    EXPECT_TRUE(sheet->program().isEmpty());
    // Creating with empty fields still makes a work case. With no program and no name, both the
    // case folder and the member folder fall back to 申请人. Compare createCase("C11", "张三"), which
    // yields "C11-张三".
    QTest::mouseClick(sheet->findChild<QPushButton *>("createButton"), Qt::LeftButton);
    settle();

    EXPECT_TRUE(QFileInfo(path("申请人/申请人/profile.json")).isFile());
    ASSERT_EQ(store_->cases().size(), 1u);
    const CaseItem &c = store_->cases()[0];
    ASSERT_EQ(c.members.size(), 1u);
    EXPECT_EQ(c.members[0].role, MemberRole::principal);
    EXPECT_EQ(c.members[0].application.kind, ApplicationKind::work);
    // The store selects the new member after creation, so the detail page is the member's and not
    // the case overview.
    EXPECT_EQ(root()->page(), RootView::Page::memberDetail);
    EXPECT_EQ(root()->detailPage()->findChild<QLabel *>("memberTitle")->text(), "申请人");
    // The sidebar lists the new case expanded with its member highlighted.
    ASSERT_FALSE(sidebar()->rowRect(path("申请人/申请人")).isEmpty());
    EXPECT_TRUE(sidebar()->isSelectedRow(path("申请人/申请人")));

    // Back from the member detail goes to the case overview, sliding backwards.
    QTest::mouseClick(root()->detailPage()->findChild<QToolButton *>("backButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(root()->navForward());
    EXPECT_EQ(root()->page(), RootView::Page::caseOverview);
}

TEST_F(ViewsTest, AddMemberSheetOffersOnlySpouseChildAndOther) {
    // createCase followed by selecting the case folder puts the root on the case overview, where
    // the add-member button lives.
    store_->createCase(ApplicationKind::work, "C11", "张三");
    store_->setSelection(path("C11-张三"));
    settle();
    ASSERT_EQ(root()->page(), RootView::Page::caseOverview);
    QTest::mouseClick(root()->detailPage()->findChild<QToolButton *>("addMemberButton"), Qt::LeftButton);
    auto *sheet = openSheet<AddMemberSheet>("addMemberSheet");
    ASSERT_NE(sheet, nullptr);
    auto *roles = sheet->findChild<SegmentedControl *>("rolePicker");
    EXPECT_EQ(roles->labels(), QStringList({"配偶", "子女", "其他申请人"}));
    // The sheet opens on child and visit. Index 0 of the three role labels then picks spouse.
    EXPECT_EQ(sheet->role(), MemberRole::child);
    EXPECT_EQ(sheet->kind(), ApplicationKind::visit);
    roles->setCurrentIndex(0);
    // The padded inputs are trimmed on save. The name "  李四 " becomes the folder "李四", and the
    // program " TRV " is stored as "TRV".
    sheet->findChild<QLineEdit *>("nameField")->setText("  李四 ");
    sheet->findChild<QLineEdit *>("programField")->setText(" TRV ");
    QTest::mouseClick(sheet->findChild<QPushButton *>("addButton"), Qt::LeftButton);
    settle();

    ASSERT_EQ(store_->cases().size(), 1u);
    const CaseItem &c = store_->cases()[0];
    ASSERT_EQ(c.members.size(), 2u);
    EXPECT_EQ(c.members[1].role, MemberRole::spouse);
    EXPECT_EQ(name(c.members[1].folder), "李四");
    EXPECT_EQ(c.members[1].application.kind, ApplicationKind::visit);
    EXPECT_EQ(c.members[1].application.program, "TRV");
    // Adding a member leaves the selection on the case, so the overview stays up and shows the new
    // row.
    EXPECT_EQ(store_->selection(), std::optional<QString>(path("C11-张三")));
    // The overview shows the new member with its subtitle.
    const auto rows = live(root()->detailPage(), "overviewMemberRow");
    ASSERT_EQ(rows.size(), 2);
    QStringList texts;
    for (QLabel *l : rows[1]->findChildren<QLabel *>()) texts << l->text();
    EXPECT_TRUE(texts.contains("配偶 · 访问签（TRV）")) << texts.join("|").toStdString();

    // Picking a member in the overview opens it and expands its case in the sidebar.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    settle();
    EXPECT_TRUE(root()->navForward());
    EXPECT_EQ(root()->page(), RootView::Page::memberDetail);
    EXPECT_TRUE(sidebar()->isExpanded(path("C11-张三")));
}

TEST_F(ViewsTest, QuickFilterFindsCasesMembersAndPassportNumbers) {
    store_->seedSampleCases();
    settle(50);
    ASSERT_EQ(caseRowNames().size(), 2);
    // The passport number comes from the first member of the last case, which the table below
    // expects to be listed under TRV-王五.
    const QString passport = QString::fromStdString(store_->cases().back().members.front().profile.passport.number);
    ASSERT_FALSE(passport.isEmpty());
    auto memberNames = [&] { return sidebar()->shownMemberNames(); };
    struct Case {
        QString text;
        QStringList cases, members;
    } cases[] = {
        {"李梅", {"C11-张三家庭"}, {"李梅"}},            // a member: its case opens with that member only
        {"trv", {"TRV-王五"}, {}},                       // a case name, any letter case
        {" " + passport + " ", {"TRV-王五"}, {"王五"}},  // a passport number
        {"nobody", {}, {}},
        {"", {"C11-张三家庭", "TRV-王五"}, {}},
    };
    for (const auto &c : cases) {
        sidebar()->setFilterText(c.text);
        settle(20);
        EXPECT_EQ(caseRowNames(), c.cases) << c.text.toStdString();
        EXPECT_EQ(memberNames(), c.members) << c.text.toStdString();
    }
    // Ctrl+F puts the cursor into the filter.
    window_->activateWindow();
    // The key press is sent to the main window and not to the filter field. The check shows that
    // the shortcut itself moves focus into the field.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    settle(20);
    EXPECT_TRUE(sidebar()->filterField()->hasFocus());
}

TEST_F(ViewsTest, DeleteConfirmationCancelKeepsAndConfirmMovesToTrash) {
    // There are two cases so one remains after the delete. The selection sits on a member inside
    // the case being deleted.
    store_->createCase(ApplicationKind::visit, "TRV", "甲");
    store_->createCase(ApplicationKind::visit, "TRV", "乙");
    const QString doomed = path("TRV-甲");
    store_->setSelection(path("TRV-甲/甲"));
    settle();
    ASSERT_EQ(root()->page(), RootView::Page::memberDetail);

    // Returns a copy of the case with that folder, or a default CaseItem when none matches. Both
    // calls below pass a folder that exists.
    const auto caseOf = [&](const QString &folder) {
        for (const CaseItem &c : store_->cases())
            if (c.folder == folder) return c;
        return CaseItem{};
    };
    root()->requestDelete(caseOf(doomed));
    auto *alert = openSheet<DeleteCaseConfirmation>("deleteConfirmation");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), "将把「TRV-甲」整个案件文件夹移到废纸篓（可从废纸篓恢复）。");
    // Cancelling must leave the folder, the case count, the selection and the page exactly as
    // before.
    QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QFileInfo(doomed).isDir());
    EXPECT_EQ(store_->cases().size(), 2u);
    EXPECT_EQ(store_->selection(), std::optional<QString>(path("TRV-甲/甲")));
    EXPECT_EQ(root()->page(), RootView::Page::memberDetail);

    root()->requestDelete(caseOf(doomed));
    alert = openSheet<DeleteCaseConfirmation>("deleteConfirmation");
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(QFileInfo::exists(doomed));
    ASSERT_EQ(store_->cases().size(), 1u);
    EXPECT_EQ(name(store_->cases()[0].folder), "TRV-乙");
    // The assistant no longer names a client once its member's case is gone.
    EXPECT_EQ(root()->page(), RootView::Page::welcome) << "a selection inside the deleted case matches nothing";
    EXPECT_FALSE(root()->assistantClientName().has_value());
    // The folder went to the trash, not away.
    bool inTrash = false;
    // Hidden directories are included because the trash sits under a hidden directory of the test
    // home. Following the freedesktop Trash layout, a trashed item sits directly inside a
    // directory named "files".
    QDirIterator it(testHome(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).fileName() == "TRV-甲" && QFileInfo(it.filePath()).dir().dirName() == "files") inTrash = true;
    EXPECT_TRUE(inTrash);
}

TEST_F(ViewsTest, SidebarClicksSelectAndToggleAndRenameOnDiskShowsCollapsed) {
    store_->createCase(ApplicationKind::work, "C11", "王五");
    store_->setSelection(std::nullopt);
    settle();
    const QString folder = path("C11-王五");
    // The new case was listed expanded (its member was selected); start from collapsed.
    if (sidebar()->isExpanded(folder)) sidebar()->toggleExpanded(folder);
    settle(50);
    ASSERT_TRUE(clickRow(folder));
    settle();
    EXPECT_EQ(store_->selection(), std::optional<QString>(folder));
    EXPECT_EQ(root()->page(), RootView::Page::caseOverview);
    // A single click selects the case and opens its overview but does not expand it.
    EXPECT_FALSE(sidebar()->isExpanded(folder)) << "a single click does not expand";
    EXPECT_TRUE(sidebar()->isSelectedRow(folder));

    // Each double click toggles. The first shows the member row, and the second collapses the case
    // and empties the member row's rectangle again.
    ASSERT_TRUE(clickRow(folder, true));
    settle();
    EXPECT_TRUE(sidebar()->isExpanded(folder));
    ASSERT_FALSE(sidebar()->rowRect(path("C11-王五/王五")).isEmpty());
    ASSERT_TRUE(clickRow(folder, true));
    settle();
    EXPECT_FALSE(sidebar()->isExpanded(folder));
    EXPECT_TRUE(sidebar()->rowRect(path("C11-王五/王五")).isEmpty());

    // Expand again, select the member, then rename the case folder behind the program's back.
    sidebar()->toggleExpanded(folder);
    settle();
    ASSERT_TRUE(clickRow(path("C11-王五/王五")));
    settle();
    ASSERT_EQ(root()->page(), RootView::Page::memberDetail);
    // The rename goes straight to the file system, bypassing the store. waitFor then polls until
    // the sidebar lists only the new name.
    ASSERT_TRUE(QDir().rename(folder, path("C11-王五 已改名")));
    ASSERT_TRUE(waitFor([&] { return caseRowNames() == QStringList({"C11-王五 已改名"}); }))
        << caseRowNames().join(",").toStdString();
    EXPECT_TRUE(sidebar()->shownMemberNames().isEmpty()) << "the renamed case shows collapsed";
    EXPECT_FALSE(sidebar()->isSelectedRow(path("C11-王五 已改名")));
    // The old selection pointed into the previous folder path and now matches nothing, so the root
    // falls back to welcome.
    EXPECT_EQ(root()->page(), RootView::Page::welcome);
}

TEST_F(ViewsTest, TheMenuBarOffersFileEditAndHelp) {
    QStringList menus;
    // Top-level titles are compared as a whole list, so their order is checked too.
    for (QAction *a : window_->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"文件", "编辑", "帮助"}));
    QStringList entries;
    // Actions are collected from every menu under the menu bar, submenus included. A tab inside an
    // action's text separates the label from its shortcut, which is why the undo and redo entries
    // carry one.
    for (QMenu *m : window_->menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions()) entries << a->text();
    for (const char *e : {"新建案件…", "打开档案文件夹…", "最近的档案", "退出", "撤销\tCtrl+Z", "重做\tCtrl+Shift+Z",
                          "关于 Bramwick", "自动检查更新"})
        EXPECT_TRUE(entries.contains(e)) << e;
    // Built without an update address: the entry says so and stays off.
    auto *check = window_->findChild<QAction *>("checkForUpdates");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(check->text().contains("未设置更新地址"));
    // The archive opened is remembered for "最近的档案"; About names the libraries and versions.
    EXPECT_TRUE(MainWindow::recentArchives().contains(archive_.path()));
    // Each part is a library name followed by the start of a version, so the About text must show
    // versions and not only names.
    for (const char *part : {"Bramwick 0.", "QuickJS-ng 0.", "qpdf ", "pugixml ", "OpenSSL ", "Qt ", "LGPL-3.0"})
        EXPECT_TRUE(MainWindow::aboutText().contains(part)) << part;
}

// The update dialog over a real offer from a server on this machine: version and notes, then a
// download that fails, said in the dialog with both buttons usable again.
TEST_F(ViewsTest, UpdateSheetShowsTheOfferAndAFailedDownload) {
    LoopbackHttpServer server;
    // "/gone.deb" has no entry in answers. The download below is expected to fail with HTTP 404
    // for it.
    server.answers["/version.json"] = {200, "{\"version\":\"9.0\",\"notes\":\"更快的校验\",\"url\":\"" +
                                                  server.url("/gone.deb").toUtf8() + "\"}"};
    // The running version 0.1.0 is below the offered 9.0, so the check reports an update as
    // available.
    UpdateChecker checker(QUrl(server.url("/version.json")), "0.1.0");
    // The spy counts finished emissions. Its first wait covers the version check, and the second
    // wait catches the end of the download.
    QSignalSpy done(&checker, &UpdateChecker::finished);
    checker.checkForUpdate(true);
    ASSERT_TRUE(done.wait(10000));
    ASSERT_TRUE(checker.available());
    UpdateSheet sheet(&checker, window_.get());
    sheet.show();
    settle(50);
    EXPECT_EQ(sheet.findChild<QTextBrowser *>("updateNotes")->toPlainText(), "更快的校验");
    auto *download = sheet.findChild<QPushButton *>("downloadUpdate");
    QTest::mouseClick(download, Qt::LeftButton);
    ASSERT_TRUE(done.wait(10000));
    settle(20);
    // After the failure the dialog stays open, shows the status, and lets the user try the
    // download again.
    EXPECT_EQ(sheet.findChild<QLabel *>("updatePhase")->text(), "下载失败：HTTP 404");
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(sheet.isVisible());
}

// The update dialog closed while its download runs (Escape, the window's close button): the
// download stops with it, and when the server sends the rest nothing reaches Downloads.
TEST_F(ViewsTest, UpdateSheetClosedMidDownloadLeavesNothing) {
    // Two ways of closing the dialog. Each runs in its own iteration with a fresh server, folder
    // and checker, and SCOPED_TRACE names the way that failed.
    const std::pair<const char *, std::function<void(UpdateSheet *)>> ways[] = {
        {"Escape", [](UpdateSheet *s) { QTest::keyClick(s, Qt::Key_Escape); }},
        {"close button", [](UpdateSheet *s) { s->close(); }},
    };
    for (const auto &[how, closeSheet] : ways) {
        SCOPED_TRACE(how);
        LoopbackHttpServer server;
        // The 200000-byte body is held, so the transfer is still running when the dialog is
        // closed.
        Answer package{200, QByteArray(200000, 'p')};
        package.held = true;  // the second half waits: the download is running when the dialog closes
        server.answers["/b.deb"] = package;
        server.answers["/version.json"] = {200, "{\"version\":\"9.0\",\"notes\":\"更快的校验\",\"url\":\"" +
                                                      server.url("/b.deb").toUtf8() + "\"}"};
        QTemporaryDir place;
        // The Downloads folder does not exist yet. The final check accepts either nothing at all
        // or only an empty Downloads folder.
        const QString downloads = QDir(place.path()).filePath("Downloads");
        UpdateChecker checker(QUrl(server.url("/version.json")), "0.1.0");
        checker.setDownloadFolder(downloads);
        QSignalSpy done(&checker, &UpdateChecker::finished);
        checker.checkForUpdate(true);
        ASSERT_TRUE(done.wait(10000));
        ASSERT_TRUE(checker.available());
        // As the main window holds it: the dialog closed withdraws the offer.
        auto *sheet = new UpdateSheet(&checker, window_.get());
        // The checker is the connection context, so the slot cannot run after the checker is gone.
        // deleteLater defers deleting the dialog until control leaves its own finished signal.
        QObject::connect(sheet, &QDialog::finished, &checker, [&checker, sheet] {
            sheet->deleteLater();
            if (checker.available()) checker.clearAvailable();
        });
        // open() shows the dialog and returns at once, unlike exec(), so the test can keep driving
        // it.
        sheet->open();
        QTest::mouseClick(sheet->findChild<QPushButton *>("downloadUpdate"), Qt::LeftButton);
        // One held response on the server means the download has started and is waiting for the
        // rest of the body.
        ASSERT_TRUE(waitFor([&] { return server.holding() == 1; }, 10000)) << "the download never started";
        closeSheet(sheet);
        // This is checked right after closing, with no waiting, so the download must stop as the
        // dialog closes.
        EXPECT_FALSE(checker.downloading());
        server.release();
        // ended counts the two requests, the version file and the package, once the server
        // finishes them after release.
        ASSERT_TRUE(waitFor([&] { return server.ended == 2 && !checker.downloading(); }, 10000));
        EXPECT_FALSE(checker.available());
        EXPECT_EQ(done.count(), 2);  // the check, and the download's end
        EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle);
        // No UpdateSheet is left under the window, which shows that the deferred deletion ran.
        EXPECT_TRUE(window_->findChildren<UpdateSheet *>().isEmpty());
        QDirIterator left(place.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        QStringList found;
        while (left.hasNext()) found << QDir(place.path()).relativeFilePath(left.next());
        EXPECT_TRUE(found.isEmpty() || found == QStringList{"Downloads"}) << found.join(", ").toStdString();
    }
}

// The panel speaks of the selected member from the member's records only: each check is tagged
// as the application's own, and follows the records as they change.
TEST_F(ViewsTest, AssistantPanelChecksTheSelectedMembersRecords) {
    // createCase selects the new member, so the member detail is showing before the assistant
    // opens.
    store_->createCase(ApplicationKind::visit, "TRV", "赵六");
    settle();
    ASSERT_EQ(root()->page(), RootView::Page::memberDetail);
    auto *toggle = window_->assistantToggle();
    EXPECT_EQ(toggle->toolTip(), "打开 AI 校对助手（演示）");
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_TRUE(root()->showAI());
    EXPECT_EQ(toggle->toolTip(), "收起 AI 校对助手");
    AIChatPanel *panel = root()->assistantPanel();
    EXPECT_EQ(panel->width(), 340);
    // The panel's left edge must lie within the window's rightmost 360 pixels. For a window 1000
    // pixels wide, that means x is greater than 640.
    EXPECT_GT(panel->mapTo(window_.get(), QPoint(0, 0)).x(), window_->width() - 360) << "at the trailing edge";
    EXPECT_EQ(panel->skills(), AIChatPanel::defaultSkills());
    EXPECT_EQ(live(panel, "skillChip").size(), 4);

    // Texts of the visible bubbles in display order, so first() is the opening request.
    const auto shown = [&] {
        QStringList texts;
        for (AIBubble *b : live<AIBubble>(panel, "aiBubble")) texts << b->text();
        return texts;
    };
    // True when any shown bubble contains the given fragment.
    const auto saying = [&](const QString &part) {
        for (const QString &t : shown())
            if (t.contains(part)) return true;
        return false;
    };
    // The form's questions are read once, in the background.
    waitForBackgroundJobs();
    settle();
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().first(), "帮我校对一下「赵六」的 IMM 5257。");
    EXPECT_TRUE(saying("护照到期日未填")) << shown().join('\n').toStdString();
    // Sixteen declaration questions are counted as unanswered in a blank record, and the
    // criminal-history question is listed among them.
    EXPECT_TRUE(saying("IMM 5257 的声明问题有 16 项未回答")) << shown().join('\n').toStdString();
    EXPECT_TRUE(saying("是否曾在任何国家犯罪、被捕、被起诉或被定罪"));
    const auto checks = live<AIBubble>(panel, "aiBubble");
    // Findings come as check or note bubbles, never as assistant bubbles.
    EXPECT_EQ(std::count_if(checks.begin(), checks.end(),
                            [](AIBubble *b) { return b->message().role == AIMessage::Role::assistant; }),
              0) << "no assistant's words state a fact";
    // Every bubble except the opening request carries a check tag.
    EXPECT_EQ(live(panel, "aiCheckTag").size(), checks.size() - 1);

    // The records change: the panel follows.
    const MemberBinding binding = *store_->selectedMemberBinding();
    ClientProfile p = binding.profile();
    p.passport.expires = relativeDateText(0, 10);
    // Answering the criminal-history question lowers the unanswered count from 16 to 15 and
    // removes that question from the list.
    p.background.criminal = false;
    ASSERT_TRUE(binding.setProfile(p));
    VisaApplication a = binding.application();
    // With visit dates set, the passport expiry is compared against the visit's end date, and the
    // message quotes both dates.
    a.visitFrom = relativeDateText(30, 0);
    a.visitTo = relativeDateText(60, 0);
    ASSERT_TRUE(binding.setApplication(a));
    settle();
    EXPECT_TRUE(saying(QString::fromStdString("护照 " + p.passport.expires + " 到期，晚于访问结束日 " + a.visitTo + "。")))
        << shown().join('\n').toStdString();
    EXPECT_TRUE(saying("IMM 5257 的声明问题有 15 项未回答"));
    EXPECT_FALSE(saying("是否曾在任何国家犯罪、被捕、被起诉或被定罪"));

    // A case, then nothing: no member, so no checks and no form named.
    store_->setSelection(path("TRV-赵六"));
    settle();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().startsWith("选中一位成员后")) << shown().join('\n').toStdString();
    store_->setSelection(std::nullopt);
    settle();
    // With nothing selected there is still exactly one bubble, and it names no form.
    EXPECT_EQ(shown().size(), 1);
    EXPECT_FALSE(saying("IMM"));

    QTest::mouseClick(panel->findChild<QToolButton *>("aiCloseButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(root()->showAI());
    EXPECT_EQ(toggle->toolTip(), "打开 AI 校对助手（演示）");
}

// The conversation from records alone: a work permit member is asked about its own form, records
// that could not be read are said and not checked, a form whose questions cannot be read is said.
TEST(AssistantConversation, FollowsTheRecordsAndSaysWhatItCouldNotCheck) {
    // Built directly with no widgets. The passport ends 2027-06-30, before the work end
    // 2028-01-01, so a problem-level check is expected.
    CheckedRecords work;
    work.application.kind = ApplicationKind::work;
    work.application.workFrom = "2027-01-01";
    work.application.workTo = "2028-01-01";
    work.profile.passport.expires = "2027-06-30";
    auto texts = [](const std::vector<AIMessage> &messages) {
        QStringList out;
        for (const AIMessage &m : messages) out << m.text;
        return out;
    };
    // The date passed in is fixed, so the result does not depend on the clock. With nullptr the
    // form's field descriptions are missing, which yields a note instead of declaration checks.
    const auto unread = AIChatPanel::conversation(QStringLiteral("孙七"), work, "2026-12-13", nullptr, true);
    EXPECT_EQ(texts(unread),
              (QStringList{"帮我校对一下「孙七」的 IMM 1295。", "读不到 IMM 1295 的字段说明，未核对声明问题和必填项。",
                           "护照 2027-06-30 到期，不晚于工作结束日 2028-01-01：护照须在整个停留期内有效。"}));
    ASSERT_EQ(unread.size(), 3u);
    // An unchecked form is reported with the note role, and only the passport comparison carries a
    // severity.
    EXPECT_EQ(unread[1].role, AIMessage::Role::note) << "what was not checked carries no verdict";
    EXPECT_EQ(unread[2].role, AIMessage::Role::check);
    EXPECT_EQ(unread[2].severity, MemberFinding::Severity::problem);
    CheckedRecords broken = work;
    // When problem is set, the records are reported as unreadable and no check runs, even though
    // the passport data is still present.
    broken.problem = QStringLiteral("不是有效的 JSON");
    // With no name given, the request falls back to the generic client label 当前客户.
    EXPECT_EQ(texts(AIChatPanel::conversation(std::nullopt, broken, "2026-12-13", nullptr)),
              (QStringList{"帮我校对一下「当前客户」的 IMM 1295。", "成员资料无法读取（不是有效的 JSON），未做检查。"}));
}

} // namespace
