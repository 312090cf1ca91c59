// The screens of a conflict: the sidebar marks the member ("有冲突"), the member screen offers the
// merge sheet, and the sheet, driven by clicks on its cells, writes the chosen result and moves
// the copy to the trash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "Model/AppStore.h"
#include "Model/RecordJSON.h"
#include "Views/Member/ConflictMergeModel.h"
#include "Views/Member/ConflictMergeSheet.h"
#include "Views/Member/MemberPage.h"
#include "Views/Sidebar/CaseSidebar.h"
#include "Views/Sidebar/CaseTreeModel.h"
#include "ViewsTestSupport.h"

namespace {

const QString kCopy = QStringLiteral("profile.sync-conflict-20261213-101500-ABCDEFG.json");

// Gives an empty string when the file cannot be opened.
std::string fileText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void writeFile(const QString &path, const std::string &text) {
    QFile f(path);
    // An ASSERT in a void helper ends only the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
}

class ConflictScreens : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        ClientProfile p;
        p.displayName = "王芳";
        p.email = "old@example.com";
        // createCase gives the new member's folder path, where both versions of the profile are
        // then written.
        member_ = *store_->createCase(p, VisaApplication{}, false);
        // This computer changed the e-mail address; the other one the e-mail and the UCI.
        ClientProfile here = p, there = p;
        // Only this side's e-mail and the copy's e-mail and UCI differ, so the sheet shows two
        // rows.
        here.email = "here@example.com";
        there.email = "there@example.com";
        there.uci = "1122334455";
        writeFile(member_ + "/profile.json", encodeProfile(here));
        writeFile(member_ + "/" + kCopy, encodeProfile(there));
        QFile copy(member_ + "/" + kCopy);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        // The copy's time is set ten minutes back, so profile.json is the newer file and the
        // proposal keeps its e-mail.
        copy.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime);  // the older one
        // Reloads so the store sees the copy, then selects the member so a member binding exists
        // for the page.
        store_->reload();
        store_->setSelection(member_);
    }
    void TearDown() override {
        // The page is destroyed before the store it was given, and settle lets deferred deletions
        // run.
        detail_.reset();
        store_.reset();
        settle(0);
    }
    MemberPage *openMember() {
        // The page is built from the store's binding of the selected member.
        detail_ = std::make_unique<MemberPage>(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("王芳"));
        detail_->resize(1000, 800);
        detail_->show();
        settle(50);
        return detail_.get();
    }
    // Clicks the cell of the field's row in the column.
    static void clickCell(ConflictMergeSheet *sheet, const QString &label, int column) {
        // Finds the row by the text in the field column, then clicks the centre of that row's cell
        // in the given column.
        auto *model = sheet->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, ConflictMergeModel::fieldColumn).data().toString() == label) {
                const QRect r = sheet->table()->visualRect(model->index(row, column));
                QTest::mouseClick(sheet->table()->viewport(), Qt::LeftButton, {}, r.center());
                return;
            }
        // Reached only when no row carries the label.
        ADD_FAILURE() << "no row " << label.toStdString();
    }

    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MemberPage> detail_;
    QString member_;
};

}  // namespace

TEST_F(ConflictScreens, TheSidebarMarksTheMemberAndItsCase) {
    CaseSidebar sidebar(store_.get());
    auto *model = sidebar.findChild<CaseTreeModel *>();
    ASSERT_TRUE(model);
    // The case row is the member folder's parent folder.
    const QModelIndex caseRow = model->indexOfFolder(QFileInfo(member_).path());
    const QModelIndex memberRow = model->indexOfFolder(member_);
    EXPECT_EQ(model->data(memberRow, CaseTreeModel::ConflictRole).toString(), "有冲突");
    EXPECT_EQ(model->data(caseRow, CaseTreeModel::ConflictRole).toString(), "有冲突");
    QFile::remove(member_ + "/" + kCopy);
    store_->reload();
    // Once the copy is gone and the store reloaded, the member row has no conflict text at all.
    EXPECT_TRUE(model->data(model->indexOfFolder(member_), CaseTreeModel::ConflictRole).isNull());
}

TEST_F(ConflictScreens, TheMergeSheetWritesTheChosenValuesAndTrashesTheCopy) {
    MemberPage *page = openMember();
    auto *bar = page->findChild<QWidget *>("conflictBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    // The bar's text names the conflict copy's file.
    EXPECT_NE(page->findChild<QLabel *>("conflictText")->text().indexOf(kCopy), -1);

    ConflictMergeSheet *sheet = page->openConflictMerge();
    ASSERT_TRUE(sheet);
    sheet->show();
    settle(50);
    EXPECT_TRUE(sheet->problem().isEmpty()) << sheet->problem().toStdString();
    // One row for the e-mail and one for the UCI.
    ASSERT_EQ(sheet->model()->rowCount(), 2);
    // The proposal: the newer file's e-mail, the copy's UCI (the newer file left it empty).
    auto resultOf = [&](const QString &label) {
        for (int row = 0; row < sheet->model()->rowCount(); ++row)
            if (sheet->model()->index(row, 0).data().toString() == label)
                return sheet->model()->index(row, ConflictMergeModel::resultColumn).data().toString();
        return QString();
    };
    EXPECT_EQ(resultOf("电子邮箱"), "here@example.com");
    EXPECT_EQ(resultOf("UCI"), "1122334455");
    // The consultant takes the other computer's e-mail address instead.
    clickCell(sheet, "电子邮箱", ConflictMergeModel::copyColumn);
    // A hand-picked value is marked as such in the result column.
    EXPECT_EQ(resultOf("电子邮箱"), "there@example.com（手选）");

    // A sheet that saved closes (and is deleted): only a refusal keeps it open with its reason.
    const QPointer<ConflictMergeSheet> open(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>("resolveButton"), Qt::LeftButton);
    // The sheet may already be gone right after the click; only one still open must have no
    // problem.
    EXPECT_TRUE(!open || open->problem().isEmpty()) << open->problem().toStdString();
    EXPECT_TRUE(waitFor([&] { return open.isNull(); })) << "the sheet stays open after saving";
    const auto written = decodeProfile(fileText(member_ + "/profile.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->email, "there@example.com");
    EXPECT_EQ(written->uci, "1122334455");
    EXPECT_FALSE(QFileInfo::exists(member_ + "/" + kCopy));
    // The bar hides only after the store has seen that the copy is gone.
    EXPECT_TRUE(waitFor([&] { return !bar->isVisible(); })) << "the screen still offers a merge";
}

TEST_F(ConflictScreens, ABrokenCopyIsSaidAndNothingChanges) {
    // A cut-off copy that cannot be read as a profile.
    writeFile(member_ + "/" + kCopy, "{\"id\":");
    store_->reload();
    const std::string before = fileText(member_ + "/profile.json");
    MemberPage *page = openMember();
    ConflictMergeSheet *sheet = page->openConflictMerge();
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->problem().indexOf("冲突副本无法读取"), -1) << sheet->problem().toStdString();
    // With nothing read there is nothing to save: the button is disabled and resolve() refuses.
    EXPECT_FALSE(sheet->findChild<QPushButton *>("resolveButton")->isEnabled());
    EXPECT_FALSE(sheet->resolve());
    sheet->reject();
    EXPECT_EQ(fileText(member_ + "/profile.json"), before);
    EXPECT_TRUE(QFileInfo::exists(member_ + "/" + kCopy));
}
