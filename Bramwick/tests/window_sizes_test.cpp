// The main window on a 13-inch laptop (1024×700) and on a large monitor (1920×1080): nothing the
// consultant needs is covered or cut, and nothing spreads too wide to read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "Forms/FormCatalog.h"
#include "Model/AppStore.h"
#include "Views/Assistant/AIChatPanel.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Fill/FormFillPage.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/RecordEditor.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/RootView.h"
#include "ViewsTestSupport.h"

namespace {

class WindowSizes : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        store_->seedSampleCases();
        window_ = std::make_unique<MainWindow>(store_.get());
        window_->show();
        settle(50);
    }
    void TearDown() override {
        window_.reset();
        store_.reset();
        settle(0);
    }
    void resize(int width, int height) {
        window_->resize(width, height);
        settle(RootView::assistantAnimationMs + 200);
    }
    RootView *root() const { return window_->rootView(); }
    MemberPage *openMember(const QString &rel) {
        store_->setSelection(QDir(archive_.path()).filePath(rel));
        settle(SlideTransitionSettleMs);
        return qobject_cast<MemberPage *>(root()->detailPage());
    }
    // The widget's rectangle in the window's coordinates.
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size()); }

    static constexpr int SlideTransitionSettleMs = 400;
    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowSizes, AssistantStandsBesideInAWideWindowAndOverTheDetailInANarrowOne) {
    openMember("C11-张三家庭/张三");
    resize(1920, 1080);
    root()->setShowAI(true);
    settle(RootView::assistantAnimationMs + 200);
    QWidget *detail = root()->detailPage();
    QWidget *panel = root()->assistantPanel();
    EXPECT_FALSE(root()->assistantOverlaid());
    EXPECT_LE(inWindow(detail).right(), inWindow(panel).left()) << "beside, not over the detail";

    // A laptop's window: the panel folds away and the detail has the whole width.
    resize(1024, 700);
    EXPECT_FALSE(root()->showAI());
    const int detailWidth = detail->width();
    EXPECT_GE(inWindow(detail).right(), window_->width() - 2);
    // The toolbar's button brings it back over the detail, which keeps its width.
    QTest::mouseClick(window_->assistantToggle(), Qt::LeftButton);
    settle(RootView::assistantAnimationMs + 200);
    EXPECT_TRUE(root()->showAI());
    EXPECT_TRUE(root()->assistantOverlaid());
    EXPECT_EQ(detail->width(), detailWidth);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(waitFor([&] { return inWindow(panel).right() == inWindow(root()).right(); }))
        << "the panel slid in up to the trailing edge";
    // It has the keyboard; Escape folds it again and the keyboard goes back to the detail.
    QApplication::setActiveWindow(window_.get());
    settle(20);
    ASSERT_TRUE(panel->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == panel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle(RootView::assistantAnimationMs + 200);
    EXPECT_FALSE(root()->showAI());
    EXPECT_TRUE(detail->isAncestorOf(QApplication::focusWidget()));

    resize(1920, 1080);
    root()->setShowAI(true);
    settle(RootView::assistantAnimationMs + 200);
    EXPECT_FALSE(root()->assistantOverlaid());
    EXPECT_LE(inWindow(detail).right(), inWindow(panel).left());
}

// The fill screen's first paint already has its rows in place, one under the other.
TEST_F(WindowSizes, FillScreenRowsAreLaidOutBeforeTheFirstPaint) {
    MemberPage *page = openMember("C11-张三家庭/李梅");
    ASSERT_NE(page, nullptr);
    FormFillPage *fill = page->openFill(*catalogForm("IMM5257"));
    std::vector<QRect> rows;
    QObject::connect(fill, &FormFillPage::loaded, fill, [&] {
        // Right after the rows are made, before the event loop paints anything.
        for (QWidget *row : fill->rowsArea()->widget()->findChildren<QWidget *>(QStringLiteral("fillRow"))) {
            EXPECT_TRUE(row->isVisible()) << "shown with its place, not a moment later";
            rows.push_back(QRect(row->mapTo(fill->rowsArea()->widget(), QPoint(0, 0)), row->size()));
        }
    });
    ASSERT_TRUE(waitFor([&] { return !fill->loading(); }, 30000));
    ASSERT_GE(rows.size(), 10u);
    std::sort(rows.begin(), rows.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GE(rows[i].height(), 20) << "row " << i;
        EXPECT_GE(rows[i].width(), 300) << "row " << i;
        if (i > 0) {
            EXPECT_GE(rows[i].top(), rows[i - 1].bottom()) << "row " << i << " overlaps the one above";
        }
    }
}

struct SizeCase {
    int width, height;
};
void PrintTo(const SizeCase &c, std::ostream *out) { *out << c.width << "x" << c.height; }

class FillScreenSizes : public WindowSizes, public ::testing::WithParamInterface<SizeCase> {};

// At either size: the title says it is cut ("…"), the buttons and the scroll bar are inside the
// window, the rows keep a readable width, and a lock stands beside its label.
TEST_P(FillScreenSizes, NothingCutCoveredOrSpreadTooWide) {
    const SizeCase size = GetParam();
    resize(size.width, size.height);
    root()->setShowAI(true);
    MemberPage *page = openMember("C11-张三家庭/李梅");
    ASSERT_NE(page, nullptr);
    FormFillPage *fill = page->openFill(*catalogForm("IMM5257"));
    ASSERT_TRUE(waitFor([&] { return fill->rowsBuilt(); }, 30000));
    settle(RootView::assistantAnimationMs + 200);
    const QRect window = window_->rect();
    const QRect uncovered = root()->assistantOverlaid() || !root()->showAI()
                                ? window
                                : QRect(window.topLeft(), QPoint(inWindow(root()->assistantPanel()).left() - 1, window.bottom()));
    auto *fillButton = fill->findChild<QPushButton *>("fillButton");
    ASSERT_NE(fillButton, nullptr);
    EXPECT_TRUE(uncovered.contains(inWindow(fillButton))) << size.width;
    EXPECT_TRUE(uncovered.contains(inWindow(fill->rowsArea()->verticalScrollBar()))) << size.width;

    auto *title = fill->findChild<ElidedLabel *>("pushTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->fullText().startsWith("IMM 5257"));
    if (title->text() != title->fullText()) {
        EXPECT_TRUE(title->text().endsWith(QStringLiteral("…"))) << size.width;
    }
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width()) << size.width;

    // The rows take the width there is, up to the readable maximum (not their own narrower hint).
    const int available = std::min(fill->rowsArea()->viewport()->width() - 32, 1100);
    int readonlyRows = 0;
    for (QWidget *row : fill->rowsArea()->widget()->findChildren<QWidget *>(QStringLiteral("fillRow"))) {
        EXPECT_LE(row->width(), 1100) << size.width;
        EXPECT_GE(row->width(), available - 16) << size.width;  // within a scroll bar's width
        auto *lock = row->findChild<QLabel *>(QStringLiteral("lockColumn"));
        auto *label = row->findChild<QLabel *>(QStringLiteral("rowLabel"));
        if (!lock || !label || lock->pixmap().isNull()) continue;
        ++readonlyRows;
        EXPECT_LE(std::abs(lock->x() - (label->x() + label->width())), 24) << "the lock beside its label";
    }
    EXPECT_GT(readonlyRows, 0);
}

INSTANTIATE_TEST_SUITE_P(LaptopAndMonitor, FillScreenSizes, ::testing::Values(SizeCase{1024, 700}, SizeCase{1920, 1080}),
                         [](const ::testing::TestParamInfo<SizeCase> &c) { return std::to_string(c.param.width); });

// On a large monitor the records take the height the window gives and keep a readable width.
TEST_F(WindowSizes, RecordsPaneGrowsWithTheWindowToAReadableWidth) {
    resize(1024, 700);
    MemberPage *page = openMember("C11-张三家庭/张三");
    ASSERT_NE(page, nullptr);
    const int smallHeight = page->profileEditor()->height();
    resize(1920, 1080);
    EXPECT_GE(page->profileEditor()->height(), smallHeight + 300) << "the records take the added height";
    EXPECT_LE(page->profileEditor()->widget()->width(), MemberPage::maxRecordsWidth);
    EXPECT_LE(page->profileEditor()->labelWidth(), MemberPage::maxRecordsWidth / 2);
}

} // namespace
