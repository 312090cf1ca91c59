/*
 * Lays out the window's content and keeps the detail area in step with the store's selection. The
 * constructor wires the sidebar's requests and the store's signals. Each selection change rebuilds
 * the page through currentKey and buildPage and slides it in. Archive re-reads go through
 * storeChanged, which keeps the page while its key and shown case are unchanged. The assistant
 * panel lives in an AssistantDrawer whose width animates, and placeAssistant lifts it out of the
 * row and over the detail when the window is narrower than assistantBesideMinWidth. The new-case
 * and add-member sheets share sheet_, so only one of them is open at a time.
 */
#include "Views/Shell/RootView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QVariantAnimation>
#include <QResizeEvent>
#include <QSplitter>

#include "Views/Assistant/AIChatPanel.h"
#include "Views/Sidebar/AddMemberSheet.h"
#include "Views/Sidebar/CaseOverview.h"
#include "Views/Sidebar/CaseSidebar.h"
#include "Views/Shell/ChooseFolderView.h"
#include "Views/Sidebar/DeleteCaseConfirmation.h"
#include "Views/Shell/EmptyArchiveView.h"
#include "Views/Member/MemberPage.h"
#include "Views/Sidebar/NewCaseSheet.h"
#include "Views/Shell/SlideTransition.h"
#include "Views/Common/Typography.h"
#include "Views/Shell/WelcomeView.h"

using Typography::q;

// The trailing-edge holder of the assistant panel: its width animates between 0 and the panel's
// width plus the divider, and the panel keeps its full width at the holder's leading edge, so it
// slides in from (and out to) the trailing edge.
class AssistantDrawer : public QWidget {
public:
    // The divider uses the palette's text colour at 15% opacity. The drawer starts at width 0
    // (folded), and each animation step sets a fixed width, so the layout gives the drawer exactly
    // that width.
    explicit AssistantDrawer(AIChatPanel *panel, QWidget *parent = nullptr) : QWidget(parent), panel_(panel) {
        setObjectName("assistantDrawer");
        line_ = new QFrame(this);
        line_->setFrameShape(QFrame::VLine);
        line_->setFrameShadow(QFrame::Plain);
        QPalette p = line_->palette();
        QColor c = p.color(QPalette::WindowText);
        c.setAlphaF(0.15);
        p.setColor(QPalette::WindowText, c);
        line_->setPalette(p);
        // The panel becomes the drawer's child and is placed by hand in resizeEvent, not by a
        // layout.
        panel_->setParent(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(0);
        anim_ = new QVariantAnimation(this);
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFixedWidth(v.toInt()); });
    }
    // One pixel for the divider line, plus the panel.
    static int fullWidth() { return AIChatPanel::panelWidth + 1; }
    AIChatPanel *panel() const { return panel_; }
    // Starts from the current width, so reversing mid-way continues from where the drawer stands:
    // folding at width 150 animates 150→0. A hidden drawer takes the end width at once.
    void animateTo(bool open) {
        anim_->stop();
        anim_->setStartValue(width());
        anim_->setEndValue(open ? fullWidth() : 0);
        anim_->setDuration(RootView::assistantAnimationMs);
        anim_->setEasingCurve(QEasingCurve::InOutQuad);
        if (!isVisible()) {
            setFixedWidth(open ? fullWidth() : 0);
            return;
        }
        anim_->start();
    }

protected:
    // The panel keeps its full width while the drawer is narrower, so the drawer clips it and it
    // appears to slide. At drawer width 100, only the panel's first 99 pixels show.
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        line_->setGeometry(0, 0, 1, height());
        panel_->setGeometry(1, 0, AIChatPanel::panelWidth, height());
    }
private:
    AIChatPanel *panel_;
    QFrame *line_;
    QVariantAnimation *anim_;
};

namespace {

// Function-local static, shared by every RootView; it stays empty until setMemberDetailFactory
// sets one.
RootView::MemberDetailFactory &memberDetailFactory() {
    static RootView::MemberDetailFactory f;
    return f;
}

// Falls back to the folder's last path component when the profile's display name is empty.
QString memberTitle(const MemberItem &m) {
    const QString n = q(m.profile.displayName);
    return n.isEmpty() ? QFileInfo(m.folder).fileName() : n;
}

} // namespace

void RootView::setMemberDetailFactory(MemberDetailFactory factory) { memberDetailFactory() = std::move(factory); }

RootView::RootView(AppStore *store, QWidget *parent) : QWidget(parent), store_(store) {
    setObjectName("rootView");
    auto *h = new QHBoxLayout(this);
    row_ = h;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // Children are not collapsible, so neither pane can be dragged to zero. Only the detail
    // stretches, so the sidebar keeps its width when the window resizes.
    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName("rootSplit");
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    sidebar_ = new CaseSidebar(store_);
    detail_ = new SlideTransition;
    detail_->setMinimumWidth(420);
    split_->addWidget(sidebar_);
    split_->addWidget(detail_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({CaseSidebar::idealWidthPx, 800});
    h->addWidget(split_, 1);

    auto *panel = new AIChatPanel(std::nullopt, AIChatPanel::defaultSkills());
    drawer_ = new AssistantDrawer(panel);
    drawer_->setAutoFillBackground(true);
    // Watches the drawer's resizes so that an overlaid drawer is re-placed at each animation step.
    drawer_->installEventFilter(this);
    h->addWidget(drawer_);
    connect(panel, &AIChatPanel::closeRequested, this, [this] { setShowAI(false); });
    auto *fold = new QAction(drawer_);
    fold->setShortcut(Qt::Key_Escape);
    // Escape folds the panel only while the keyboard is inside the drawer.
    fold->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fold, &QAction::triggered, this, [this] { setShowAI(false); });
    drawer_->addAction(fold);

    connect(sidebar_, &CaseSidebar::newCaseRequested, this, &RootView::openNewCaseSheet);
    connect(sidebar_, &CaseSidebar::deleteRequested, this, &RootView::requestDelete);
    // Re-choosing the member already selected sets nothing, so no rebuild happens, but the
    // keyboard still moves to the detail.
    connect(sidebar_, &CaseSidebar::openRequested, this, [this](const QString &member) {
        if (store_->selection() != member) store_->setSelection(member);
        focusDetail();
    });

    // Every selection change rebuilds the page with a slide and refreshes the assistant's subject.
    connect(store_, &AppStore::selectionChanged, this, [this] {
        showPage(true);
        updateAssistant();
    });
    connect(store_, &AppStore::casesChanged, this, &RootView::storeChanged);
    connect(store_, &AppStore::rootURLChanged, this, &RootView::storeChanged);

    // The first page appears without a slide.
    showPage(false);
    updateAssistant();
}

QWidget *RootView::detailPage() const { return detail_->page(); }

AIChatPanel *RootView::assistantPanel() const { return drawer_->panel(); }

// Checks in priority order: no root folder, then a selected member that has a binding, then a
// selected case, then any cases at all, and otherwise an empty archive. A selected member without
// a binding falls through to the later checks.
RootView::Key RootView::currentKey() const {
    if (!store_->rootURL()) return {Page::chooseFolder, {}};
    if (auto m = store_->selectedMember(); m && store_->selectedMemberBinding()) return {Page::memberDetail, m->folder};
    if (auto c = store_->selectedCase()) return {Page::caseOverview, c->folder};
    if (!store_->cases().empty()) return {Page::welcome, {}};
    return {Page::emptyArchive, {}};
}

QWidget *RootView::buildPage(const Key &key) {
    // Cleared first and set only for a case overview, so storeChanged compares against the case
    // this page was built from.
    shownCase_.reset();
    switch (key.page) {
    case Page::chooseFolder: {
        auto *w = new ChooseFolderView;
        connect(w, &ChooseFolderView::chooseRequested, this, &RootView::chooseFolder);
        return w;
    }
    case Page::memberDetail: {
        // Dereferenced unchecked; this relies on currentKey having just returned memberDetail for
        // the same store state.
        const auto m = store_->selectedMember();
        const auto binding = store_->selectedMemberBinding();
        const QString title = memberTitle(*m);
        auto back = [this] { goBack(); };
        if (memberDetailFactory()) {
            // A factory that returns null falls back to MemberPage.
            if (QWidget *w = memberDetailFactory()(store_, *binding, title, back)) return w;
        }
        auto *w = new MemberPage(store_, *binding, title);
        connect(w, &MemberPage::backRequested, this, &RootView::goBack);
        return w;
    }
    case Page::caseOverview: {
        const auto c = store_->selectedCase();
        shownCase_ = c;
        auto *w = new CaseOverview(*c);
        // The folder is copied so that the add-member lambda targets the case this page was built
        // for.
        const QString folder = c->folder;
        connect(w, &CaseOverview::pick, this, &RootView::pickMember);
        connect(w, &CaseOverview::addMember, this, [this, folder] { openAddMemberSheet(folder); });
        return w;
    }
    case Page::welcome:
    {
        auto *w = new WelcomeView(store_->rootURL().value_or(QString()));
        connect(w, &WelcomeView::openFolderRequested, this,
                [this] { if (store_->rootURL()) CaseSidebar::openInFileManager(*store_->rootURL(), this); });
        connect(w, &WelcomeView::chooseFolderRequested, this, &RootView::chooseFolder);
        return w;
    }
    case Page::emptyArchive: {
        auto *w = new EmptyArchiveView(store_->rootURL().value_or(QString()));
        connect(w, &EmptyArchiveView::openFolderRequested, this,
                [this] { if (store_->rootURL()) CaseSidebar::openInFileManager(*store_->rootURL(), this); });
        connect(w, &EmptyArchiveView::chooseFolderRequested, this, &RootView::chooseFolder);
        connect(w, &EmptyArchiveView::seedRequested, this, [this] { store_->seedSampleCases(); });
        connect(w, &EmptyArchiveView::newCaseRequested, this, &RootView::openNewCaseSheet);
        return w;
    }
    }
    // Reached only for a Page value outside the cases above; it gives an empty widget.
    return new QWidget;
}

void RootView::showPage(bool slide) {
    key_ = currentKey();
    page_ = key_.page;
    // The keyboard was on the page that goes (Alt+Left from a member): it moves to the new one.
    const bool hadFocus = detail_->isAncestorOf(QApplication::focusWidget());
    QWidget *w = buildPage(key_);
    // navForward_, set by pickMember and goBack, picks the slide direction; other selection
    // changes reuse the last value.
    detail_->setPage(w, navForward_, slide);
    if (hadFocus) focusDetail();
}

// The archive was re-read or records changed: keep the page when it still shows the same thing
// (the member detail keeps its own state), rebuild it in place otherwise.
void RootView::storeChanged() {
    const Key key = currentKey();
    if (key == key_) {
        if (key.page == Page::memberDetail || key.page == Page::welcome || key.page == Page::chooseFolder ||
            key.page == Page::emptyArchive)
            return updateAssistant();
        // The key holds only the case folder, so the whole CaseItem is compared: changed contents
        // of the same case rebuild the overview.
        if (key.page == Page::caseOverview && store_->selectedCase() == shownCase_) return updateAssistant();
    }
    key_ = key;
    page_ = key.page;
    QWidget *w = buildPage(key);
    // Rebuilt in place without a slide.
    detail_->setPage(w, navForward_, false);
    updateAssistant();
}

std::optional<QString> RootView::assistantClientName() const {
    if (auto m = store_->selectedMember()) return memberTitle(*m);
    if (auto c = store_->selectedCase()) return QFileInfo(c->folder).fileName();
    return std::nullopt;
}

// The panel checks the selected member's records; the store tells of every change to them.
void RootView::updateAssistant() {
    std::optional<CheckedRecords> records;
    // With no member selected, the panel gets no records, only the case's name if a case is
    // selected.
    if (auto m = store_->selectedMember()) records = CheckedRecords{m->profile, m->application, m->problem};
    drawer_->panel()->setSubject(assistantClientName(), records);
}

void RootView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAssistant();
}

bool RootView::eventFilter(QObject *watched, QEvent *event) {
    // Only while overlaid: outside the layout, the drawer needs its geometry set at each width
    // step.
    if (watched == drawer_ && event->type() == QEvent::Resize && overlaid_) placeAssistant();
    return QWidget::eventFilter(watched, event);
}

// Beside the detail in a wide window; in a narrow one folded away, or over the detail's trailing
// edge when asked for, so the detail keeps its width (its buttons, fields and scroll bar in reach).
void RootView::placeAssistant() {
    // Crossing the threshold moves the drawer out of the row and folds it, or puts it back at the
    // row's end. In a 1100 px window the drawer is overlaid, and an open drawer of width
    // 1+panelWidth sits at x = 1100 minus that width.
    const bool narrow = width() < assistantBesideMinWidth;
    if (narrow != overlaid_) {
        overlaid_ = narrow;
        if (narrow) {
            row_->removeWidget(drawer_);
            if (showAI_) setShowAI(false);
        } else {
            row_->addWidget(drawer_);
        }
    }
    if (overlaid_) {
        drawer_->setGeometry(width() - drawer_->width(), 0, drawer_->width(), height());
        // Raised above the splitter so that it covers the detail's trailing edge.
        drawer_->raise();
    }
}

void RootView::setShowAI(bool show) {
    // Unchanged requests return early, so showAIChanged fires only on real changes.
    if (show == showAI_) return;
    showAI_ = show;
    if (show) updateAssistant();
    // Over the detail, the panel takes the keyboard (Escape folds it); folded, the keyboard
    // goes back to the detail.
    const bool hadFocus = drawer_->isAncestorOf(QApplication::focusWidget());
    drawer_->animateTo(show);
    // The panel takes the keyboard only when it covers the detail.
    if (show && overlaid_) drawer_->panel()->setFocus(Qt::OtherFocusReason);
    if (!show && hadFocus) focusDetail();
    emit showAIChanged(show);
}

bool RootView::sheetOpen() const { return !sheet_.isNull(); }

void RootView::openNewCaseSheet() {
    // Refused while another sheet is open. sheet_ is a QPointer, so it turns null once the
    // finished handler's deleteLater has deleted the sheet.
    if (sheetOpen()) return;
    // The fields are reset to their defaults before each opening.
    newCaseKind_ = ApplicationKind::work;
    newCaseProgram_.clear();
    newCaseName_.clear();
    auto *sheet = new NewCaseSheet(newCaseKind_, newCaseProgram_, newCaseName_, window());
    sheet_ = sheet;
    connect(sheet, &NewCaseSheet::create, this, [this, sheet] {
        store_->createCase(sheet->kind(), sheet->program(), sheet->name());
    });
    // Reads the sheet's values back, then deletes the sheet later, since the dialog is still
    // running its own finished emission.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        newCaseKind_ = sheet->kind();
        newCaseProgram_ = sheet->program();
        newCaseName_ = sheet->name();
        sheet->deleteLater();
    });
    sheet->open();
}

void RootView::openAddMemberSheet(const QString &caseFolder) {
    if (sheetOpen()) return;
    newMemberKind_ = ApplicationKind::visit;
    newMemberRole_ = MemberRole::child;
    newMemberProgram_.clear();
    newMemberName_.clear();
    // The target case for add. It is cleared when the sheet finishes, so an add signal after that
    // adds nothing.
    addMemberTo_ = caseFolder;
    auto *sheet = new AddMemberSheet(newMemberKind_, newMemberRole_, newMemberProgram_, newMemberName_, window());
    sheet_ = sheet;
    connect(sheet, &AddMemberSheet::add, this, [this, sheet] {
        if (!addMemberTo_) return;
        VisaApplication app;
        app.kind = sheet->kind();
        // The program text is trimmed before it is stored.
        app.program = sheet->program().trimmed().toStdString();
        store_->addMember(*addMemberTo_, sheet->name(), sheet->role(), app);
    });
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        newMemberKind_ = sheet->kind();
        newMemberRole_ = sheet->role();
        newMemberProgram_ = sheet->program();
        newMemberName_ = sheet->name();
        addMemberTo_.reset();
        sheet->deleteLater();
    });
    sheet->open();
}

void RootView::requestDelete(const CaseItem &caseItem) {
    // Guards with pendingDelete_, separately from sheet_, so a confirmation can be open beside a
    // sheet, but only one confirmation at a time.
    if (pendingDelete_) return;
    pendingDelete_ = caseItem;
    auto *alert = new DeleteCaseConfirmation(caseItem.folder, window());
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        const bool confirmed = alert->confirmed();
        // The pending case is copied and cleared before deleteCase, so a new request made while
        // the store updates is not refused.
        const std::optional<CaseItem> pending = pendingDelete_;
        pendingDelete_.reset();
        alert->deleteLater();
        if (confirmed && pending) store_->deleteCase(pending->folder);
    });
    alert->open();
}

void RootView::chooseFolder() {
    // Application-modal exec, unlike the sheets. Cancelling, or accepting with nothing selected,
    // leaves the store unchanged.
    QFileDialog dialog(window(), tr("选择存放案件的文件夹（每个案件一个子文件夹）"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, tr("选择"));
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return;
    store_->chooseFolder(files.first());
}

void RootView::focusDetail() {
    // A MemberPage chooses its own focus. Other pages walk the focus chain from the page and focus
    // the first descendant that accepts Tab focus and is visible and enabled. The walk stops at
    // null or on coming back to the page.
    if (auto *member = qobject_cast<MemberPage *>(detailPage())) member->takeFocus();
    else if (QWidget *page = detailPage())
        for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
}

void RootView::pickMember(const QString &memberFolder) {
    // Sets the direction before setSelection, because the selection change rebuilds the page at
    // once.
    navForward_ = true;
    store_->setSelection(memberFolder);
}

// Selects the member's case, or clears the selection when there is none, with a backward slide.
void RootView::goBack() {
    navForward_ = false;
    const auto c = store_->selectedCase();
    store_->setSelection(c ? std::optional<QString>(c->folder) : std::nullopt);
}
