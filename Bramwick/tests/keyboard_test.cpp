// The main window driven by the keyboard alone, as a consultant who never reaches for the mouse:
// every key goes to the widget that has the focus, over a temporary archive and the real forms.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QUrl>
#include <memory>

#include "Model/AppStore.h"
#include "Model/MemberFiles.h"
#include "Model/SampleData.h"
#include "Views/Common/SystemOpener.h"
#include "Views/Fill/FormFillPage.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Member/FormsPanel.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/RecordEditor.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/RootView.h"
#include "Views/Sidebar/CaseSidebar.h"
#include "Views/Sidebar/NewCaseSheet.h"
#include "Views/Sidebar/AddMemberSheet.h"
#include "ViewsTestSupport.h"

// Failures print texts as text.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        store_->seedSampleCases();
        window_ = std::make_unique<MainWindow>(store_.get());
        window_->resize(1280, 800);
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        settle(50);
    }
    void TearDown() override {
        SystemOpener::setUrlHandler({});
        window_.reset();
        store_.reset();
        settle(0);
    }

    RootView *root() const { return window_->rootView(); }
    CaseSidebar *sidebar() const { return root()->sidebar(); }
    MemberPage *memberPage() const { return qobject_cast<MemberPage *>(root()->detailPage()); }
    QString folder(const QString &rel) const { return QDir(archive_.path()).filePath(rel); }
    std::string selected() const { return store_->selection().value_or(QStringLiteral("(none)")).toStdString(); }
    std::string path(const QString &rel) const { return folder(rel).toStdString(); }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // A key pressed on whatever has the focus, as a keyboard would.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle(30);
    }
    static QString focusName() { return focused() ? focused()->objectName() : QStringLiteral("(none)"); }
    // Tab until the widget named `name` has the focus; false after `limit` presses.
    static bool tabTo(const QString &name, int limit = 40) {
        for (int i = 0; i < limit; ++i) {
            if (focusName() == name) return true;
            press(Qt::Key_Tab);
        }
        return focusName() == name;
    }
    template <class T> T *visibleSheet(const char *name) const {
        settle(50);
        for (T *s : window_->findChildren<T *>(name))
            if (s->isVisible()) return s;
        return nullptr;
    }

    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MainWindow> window_;
};

// From the case in the sidebar to the second member, its visitor visa form filled and checked,
// the issues stepped through and the form left again, without the mouse.
TEST_F(KeyboardTest, KeyboardOnlyFromSidebarToFilledFormAndBack) {
    const QString family = folder("C11-张三家庭");
    // One declaration the sample spouse has not answered: with the consent, two issues to step through.
    ClientProfile spouse = *readMemberProfile(folder("C11-张三家庭/李梅"));
    spouse.background.illTreatment.reset();
    ASSERT_TRUE(AppStore::saveProfile(spouse, folder("C11-张三家庭/李梅")));
    store_->reload();
    store_->setSelection(family);
    settle(50);
    sidebar()->tree()->setFocus();
    settle(20);
    ASSERT_EQ(focused(), sidebar()->tree());
    // Enter on a case opens it in the list.
    ASSERT_FALSE(sidebar()->isExpanded(family));
    press(Qt::Key_Return);
    ASSERT_TRUE(sidebar()->isExpanded(family));

    // The row the arrows move to is what the detail shows.
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), path("C11-张三家庭/张三"));
    press(Qt::Key_Down);
    ASSERT_EQ(selected(), path("C11-张三家庭/李梅"));
    ASSERT_NE(memberPage(), nullptr);
    EXPECT_EQ(memberPage()->findChild<QLabel *>("memberTitle")->text(), "李梅");
    press(Qt::Key_Up);
    EXPECT_EQ(selected(), path("C11-张三家庭/张三"));
    press(Qt::Key_Down);
    ASSERT_EQ(selected(), path("C11-张三家庭/李梅"));

    // Enter opens the member: the keyboard is on its screen now.
    press(Qt::Key_Return);
    MemberPage *page = memberPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isAncestorOf(focused())) << focusName().toStdString();

    // Tab follows the screen, from the tabs down to the form's row; Enter opens its fill screen.
    QStringList order{focusName()};
    while (order.size() < 40 && order.back() != "formRow-IMM5257") {
        press(Qt::Key_Tab);
        order << focusName();
    }
    // (The two tabs are one stop: the arrow keys choose between them.)
    EXPECT_EQ(order, (QStringList{"segment0", "questionnaireButton", "importButton", "editButton", "profileEditor", "addFormMenu",
                                  "formRow-IMM5257"}));
    ASSERT_TRUE(tabTo("formRow-IMM5257")) << focusName().toStdString();
    press(Qt::Key_Return);
    FormFillPage *fill = page->fillView();
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->isAncestorOf(focused()) || focused() == fill) << focusName().toStdString();
    ASSERT_TRUE(waitFor([&] { return !fill->loading(); }, 30000));

    // Ctrl+Enter fills and checks; F3 and Shift+F3 walk the issues, wrapping around.
    QSignalSpy finished(fill, &FormFillPage::fillFinished);
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    ASSERT_GE(fill->errorList().size(), 2u) << "the consent and a declaration are not answered yet";
    const int count = int(fill->errorList().size());
    EXPECT_EQ(fill->errorCursor(), 0);
    press(Qt::Key_F3);
    EXPECT_EQ(fill->errorCursor(), 1);
    press(Qt::Key_F3, Qt::ShiftModifier);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(fill->errorCursor(), count - 1);
    // Tab follows the screen: from the fill button to the issue buttons below it, then the rows.
    fill->findChild<QPushButton *>("fillButton")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "previousError");
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "nextError");

    // Escape leaves the fill screen; the keyboard is back on the form's row.
    press(Qt::Key_Escape);
    settle(50);
    EXPECT_EQ(page->fillView(), nullptr);
    EXPECT_EQ(focusName(), "formRow-IMM5257");

    // Alt+Left leaves a pushed screen too (the questionnaire review here).
    page->openQuestionnaire();
    settle(50);
    ASSERT_NE(page->questionnaireView(), nullptr);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(page->questionnaireView(), nullptr);

    // Alt+Left on the member goes back to its case; the keyboard moves onto the case's page.
    page->takeFocus();
    press(Qt::Key_Left, Qt::AltModifier);
    settle(400);
    EXPECT_EQ(root()->page(), RootView::Page::caseOverview);
    EXPECT_TRUE(root()->detailPage()->isAncestorOf(focused())) << focusName().toStdString();
}

TEST_F(KeyboardTest, KeyboardSheetsStartInTheirFirstField) {
    store_->setSelection(folder("TRV-王五"));
    settle(50);
    sidebar()->tree()->setFocus();
    struct Case {
        QKeySequence keys;
        const char *sheet;
    } cases[] = {{QKeySequence(Qt::CTRL | Qt::Key_N), "newCaseSheet"},
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), "addMemberSheet"}};
    for (const Case &c : cases) {
        QApplication::setActiveWindow(window_.get());
        sidebar()->tree()->setFocus();
        settle(20);
        ASSERT_NE(focused(), nullptr);
        QTest::keySequence(focused(), c.keys);
        QPointer<QDialog> sheet = visibleSheet<QDialog>(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        QApplication::setActiveWindow(sheet);
        settle(20);
        ASSERT_EQ(focusName(), "programField") << c.sheet;
        QTest::keyClicks(focused(), "TRV");
        EXPECT_EQ(sheet->findChild<QLineEdit *>("programField")->text(), "TRV") << "typed text is kept: " << c.sheet;
        // Escape closes the sheet and creates nothing.
        QTest::keyClick(focused(), Qt::Key_Escape);
        settle(50);
        EXPECT_TRUE(!sheet || !sheet->isVisible()) << c.sheet;
    }
    EXPECT_EQ(store_->cases().size(), 2u);
}

// Ctrl+Z in a field, a picker changed by key and the menu's 撤销 walk one history: a field's own
// undo never runs, and redo stays available after an undo from the keyboard.
TEST_F(KeyboardTest, KeyboardUndoAndTheMenuWalkOneHistory) {
    store_->setSelection(folder("C11-张三家庭/张三"));
    settle(50);
    MemberPage *page = memberPage();
    ASSERT_NE(page, nullptr);
    page->setEditing(true);
    settle(50);
    const auto family = [&] { return store_->selectedMember()->profile.name.family; };
    const auto permit = [&] { return store_->selectedMember()->application.workPermitType; };
    const std::string familyBefore = family(), permitBefore = permit();

    auto *field = qobject_cast<QLineEdit *>(page->profileEditor()->valueWidget(QStringLiteral("姓 Family name")));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, "XY");  // still being typed: nothing written yet
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(family(), familyBefore) << "the typing was committed as a step and undone";
    ASSERT_TRUE(page->undoStack()->canRedo());
    field = qobject_cast<QLineEdit *>(page->profileEditor()->valueWidget(QStringLiteral("姓 Family name")));
    EXPECT_EQ(field->text().toStdString(), familyBefore);
    page->redo();
    settle(30);
    EXPECT_EQ(family(), familyBefore + "XY");

    // A picker changed with the arrow key is a step of the same history.
    page->setTab(MemberPage::Tab::application);
    settle(50);
    auto *picker = qobject_cast<QComboBox *>(page->applicationEditor()->valueWidget(QStringLiteral("工签类型")));
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    press(picker->currentIndex() + 1 < picker->count() ? Qt::Key_Down : Qt::Key_Up);
    settle(50);
    ASSERT_NE(permit(), permitBefore);

    QAction *menuUndo = nullptr, *menuRedo = nullptr;
    for (QMenu *m : window_->menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions()) {
            if (a->text() == QStringLiteral("撤销\tCtrl+Z")) menuUndo = a;
            if (a->text() == QStringLiteral("重做\tCtrl+Shift+Z")) menuRedo = a;
        }
    ASSERT_TRUE(menuUndo && menuRedo);
    menuUndo->trigger();
    settle(50);
    EXPECT_EQ(permit(), permitBefore);
    EXPECT_EQ(family(), familyBefore + "XY");
    menuUndo->trigger();
    settle(50);
    EXPECT_EQ(family(), familyBefore);
    menuRedo->trigger();
    menuRedo->trigger();
    settle(50);
    EXPECT_EQ(family(), familyBefore + "XY");
    EXPECT_NE(permit(), permitBefore);
    EXPECT_FALSE(page->undoStack()->canRedo());
}

TEST_F(KeyboardTest, KeyboardFilterSaysWhenNothingMatchesAndEscapeClearsIt) {
    window_->activateWindow();
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    settle(20);
    ASSERT_EQ(focused(), sidebar()->filterField());
    EXPECT_EQ(sidebar()->emptyFilterNote(), "");
    QTest::keyClicks(focused(), "nobody-at-all");
    settle(20);
    EXPECT_TRUE(sidebar()->shownCaseNames().isEmpty());
    EXPECT_EQ(sidebar()->emptyFilterNote(), "没有匹配的案件或成员");
    press(Qt::Key_Escape);
    EXPECT_EQ(sidebar()->filterField()->text(), "");
    EXPECT_EQ(sidebar()->shownCaseNames().size(), 2);
    EXPECT_EQ(sidebar()->emptyFilterNote(), "");
    // A second Escape on the empty filter goes down to the list.
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), sidebar()->tree());
}

TEST_F(KeyboardTest, KeyboardDeleteOnACaseAsksBeforeTheTrash) {
    store_->setSelection(folder("TRV-王五"));
    settle(50);
    sidebar()->tree()->setFocus();
    press(Qt::Key_Delete);
    auto *alert = visibleSheet<QMessageBox>("deleteConfirmation");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().contains("TRV-王五"));
    QTest::keyClick(alert, Qt::Key_Escape);
    settle(50);
    EXPECT_TRUE(QFileInfo(folder("TRV-王五")).isDir());
}

// The identity question speaks the consultant's words and answers 是 / 否; 否 imports nothing.
TEST_F(KeyboardTest, KeyboardIdentityQuestionSaysFieldsInWordsWithYesNo) {
    store_->setSelection(folder("TRV-王五/王五"));
    settle(50);
    MemberPage *page = memberPage();
    ASSERT_NE(page, nullptr);
    ImportDelivery delivery;
    delivery.records.profile = store_->selectedMember()->profile;
    delivery.records.profile.name.family = "LI";
    QString asked, informative;
    QStringList buttons;
    QTimer::singleShot(100, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->objectName() == "identityQuestion" && box->isVisible()) {
                asked = box->text();
                informative = box->informativeText();
                for (QAbstractButton *b : box->buttons()) buttons << b->text();
                QTest::keyClick(box, Qt::Key_Escape);  // Escape answers 否
            }
    });
    EXPECT_FALSE(page->applyImport(delivery));
    EXPECT_TRUE(informative.contains("姓：WANG → LI")) << informative.toStdString();
    EXPECT_FALSE(informative.contains("name.family")) << informative.toStdString();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"否", "是"}));
    EXPECT_EQ(store_->selectedMember()->profile.name.family, "WANG");
    EXPECT_TRUE(page->message().contains("姓：WANG → LI")) << page->message().toStdString();
}

// A system that cannot open a folder: the click says so, with the path.
TEST_F(KeyboardTest, KeyboardOpenerThatFailsShowsThePath) {
    QStringList asked;
    SystemOpener::setUrlHandler([&](const QUrl &url) {
        asked << url.toLocalFile();
        return false;
    });
    store_->setSelection(std::nullopt);
    settle(50);
    auto *open = root()->detailPage()->findChild<QAbstractButton *>("openArchiveFolder");
    ASSERT_NE(open, nullptr);
    open->setFocus();
    press(Qt::Key_Space);
    ASSERT_EQ(asked, QStringList{archive_.path()});
    auto *box = visibleSheet<QMessageBox>("openFailedMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(archive_.path()))) << box->text().toStdString();
    box->close();
}

} // namespace
