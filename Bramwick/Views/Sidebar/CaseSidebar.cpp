/*
 * Builds the left column: a header with a new-case button, a filter field, and a QTreeView over
 * CaseTreeModel, painted by a private delegate. The sidebar's own state is the set of opened case
 * folders (expanded_) plus the restoring_ flag. Every model reset re-applies that set and the
 * store's selection through restoreViewState(). The selection flows one way: clicks, current-row
 * changes and keys write it to the store, and the store's selectionChanged comes back through
 * followSelection() to move the highlight. A signal blocker and restoring_ keep that loop from
 * feeding itself. Keys on the filter field and the tree are handled in eventFilter().
 */
#include "Views/Sidebar/CaseSidebar.h"

#include <QAction>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "Views/Common/ArchiveFolderLine.h"
#include "Views/Common/Icons.h"
#include "Views/Common/SystemOpener.h"
#include "Views/Common/Typography.h"
#include "Views/Sidebar/CaseTreeModel.h"

using namespace Typography;

namespace {

// One delegate paints every row: a case as its folder icon and name, a member as its person icon,
// name and role; the selected row on a rounded accent background.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Case rows are shorter because they carry one line; member rows carry a name and a role line.
    static constexpr int caseHeight = 30, memberHeight = 42;

    // The width is whatever the view offers; only the height depends on the row kind.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {option.rect.width(), index.data(CaseTreeModel::IsCaseRole).toBool() ? caseHeight : memberHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // The selection fill is the accent colour at 18%, inset by 1px top and bottom and 4px on
        // the right, with 6px corners.
        if (option.state & QStyle::State_Selected) {
            QColor c = Icons::accent();
            c.setAlphaF(0.18);
            QPainterPath path;
            path.addRoundedRect(QRectF(r).adjusted(0, 1, -4, -1), 6, 6);
            p->fillPath(path, c);
        }
        // The keyboard is in the list: its row framed in the accent colour, as every control's focus.
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
            // The frame is inset one pixel more than the selection fill, so the 2px pen stays
            // inside the row.
            p->setPen(QPen(Icons::accent(), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(1, 2, -5, -2), 6, 6);
        }
        const bool isCase = index.data(CaseTreeModel::IsCaseRole).toBool();
        const QString name = index.data(Qt::DisplayRole).toString();
        const QColor text = option.palette.color(QPalette::WindowText);
        // A conflict copy waiting for its merge: a small orange mark at the trailing end.
        const QString conflict = index.data(CaseTreeModel::ConflictRole).toString();
        // Without a conflict the width stays 0 and the text reaches to 8px from the right edge.
        // With one, the width is the text width plus 12 of padding, plus a 6px gap added after
        // painting. For example, 40px of text gives a 52px badge, and the name ends 66px before
        // the edge.
        int badgeWidth = 0;
        if (!conflict.isEmpty()) {
            p->setFont(font(Style::caption2, QFont::DemiBold));
            badgeWidth = p->fontMetrics().horizontalAdvance(conflict) + 12;
            // The badge is 18px tall, vertically centred, and ends 8px before the row's right
            // edge.
            const QRect badge(r.right() - 8 - badgeWidth, r.top() + (r.height() - 18) / 2, badgeWidth, 18);
            QPainterPath pill;
            pill.addRoundedRect(QRectF(badge), 9, 9);
            QColor fill = Icons::warningOrange();
            fill.setAlphaF(0.18);
            p->fillPath(pill, fill);
            p->setPen(Icons::warningOrange().darker(130));
            p->drawText(badge, Qt::AlignCenter, conflict);
            badgeWidth += 6;
        }
        if (isCase) {
            // A case with problem text gets an orange warning triangle in place of the folder
            // icon.
            const bool problem = !index.data(CaseTreeModel::ProblemRole).toString().isEmpty();
            const QPixmap icon = problem ? Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 18, QColor(0xd9, 0x82, 0x1f))
                                         : Icons::pixmap(QStringLiteral("folder.fill"), 18, Icons::accent());
            p->drawPixmap(r.left() + 2, r.top() + (r.height() - 18) / 2, 18, 18, icon);
            p->setFont(font(Style::body, QFont::Medium));
            p->setPen(text);
            // The text starts 28px in, past the 18px icon at offset 2, and stops before the badge.
            const QRect tr = r.adjusted(28, 0, -8 - badgeWidth, 0);
            // Middle elision keeps both the start and the end of a long folder name visible.
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(name, Qt::ElideMiddle, tr.width()));
        } else {
            const QPixmap icon = Icons::pixmap(QStringLiteral("person.crop.circle.fill"), 20, Icons::accent());
            p->drawPixmap(r.left() + 2, r.top() + (r.height() - 20) / 2, 20, 20, icon);
            // The member text area is split in two. The name is bottom-aligned in the upper half
            // (plus 2px) and the role subtitle top-aligned in the lower half, so the two lines sit
            // close around the middle.
            const QRect tr = r.adjusted(30, 3, -8 - badgeWidth, -3);
            p->setFont(font(Style::body));
            p->setPen(text);
            p->drawText(QRect(tr.left(), tr.top(), tr.width(), tr.height() / 2 + 2), Qt::AlignLeft | Qt::AlignBottom,
                        p->fontMetrics().elidedText(name, Qt::ElideRight, tr.width()));
            p->setFont(font(Style::caption));
            p->setPen(Icons::secondaryText());
            p->drawText(QRect(tr.left(), tr.top() + tr.height() / 2 + 2, tr.width(), tr.height() / 2 - 2),
                        Qt::AlignLeft | Qt::AlignTop, index.data(CaseTreeModel::SubtitleRole).toString());
        }
        // Matches the save() above, so font, pen and render hints do not leak into the next row's
        // paint.
        p->restore();
    }
};

} // namespace

CaseSidebar::CaseSidebar(AppStore *store, QWidget *parent) : QWidget(parent), store_(store) {
    setObjectName("caseSidebar");
    setMinimumWidth(minimumWidthPx);
    setMaximumWidth(maximumWidthPx);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new QWidget;
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(16, 10, 10, 6);
    auto *title = label(tr("案件"), Style::headline, Tone::secondary);
    title->setObjectName("sidebarTitle");
    hh->addWidget(title, 1);
    plus_ = new QToolButton;
    plus_->setObjectName("newCasePlusButton");
    plus_->setAutoRaise(true);
    // The plus icon is tinted once with the current window-text colour.
    plus_->setIcon(Icons::tinted("plus", palette().color(QPalette::WindowText)));
    plus_->setToolTip(tr("新建案件… (Ctrl+N)"));
    connect(plus_, &QToolButton::clicked, this, &CaseSidebar::newCaseRequested);
    hh->addWidget(plus_);
    v->addWidget(header);

    filterField_ = new QLineEdit;
    filterField_->setObjectName("sidebarFilter");
    filterField_->setPlaceholderText(tr("筛选：案件、成员姓名或护照号 (Ctrl+F)"));
    filterField_->setClearButtonEnabled(true);
    // The filter field's Escape and Down keys are handled in eventFilter().
    filterField_->installEventFilter(this);
    connect(filterField_, &QLineEdit::textChanged, this, &CaseSidebar::setFilterText);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(12, 0, 12, 6);
    filterRow->addWidget(filterField_);
    v->addLayout(filterRow);
    auto *find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    // A window-wide context lets Ctrl+F reach the filter from anywhere in the window, not only
    // while the sidebar has focus.
    find->setShortcutContext(Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, [this] {
        filterField_->setFocus(Qt::ShortcutFocusReason);
        filterField_->selectAll();
    });
    addAction(find);

    model_ = new CaseTreeModel(store_, this);
    tree_ = new QTreeView;
    tree_->setObjectName("caseList");
    tree_->setModel(model_);
    // The delegate is parented to the tree, so it is deleted with it.
    tree_->setItemDelegate(new SidebarDelegate(tree_));
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setIndentation(18);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setExpandsOnDoubleClick(true);
    tree_->setAutoFillBackground(false);
    tree_->viewport()->setAutoFillBackground(false);
    // Makes the view's own selection background transparent, so only the delegate's rounded
    // highlight shows.
    tree_->setStyleSheet(QStringLiteral("QTreeView { background: transparent; } QTreeView::item:selected { background: transparent; }"));
    // The tree's Enter, Space and Delete keys are handled in eventFilter().
    tree_->installEventFilter(this);
    v->addWidget(tree_, 1);
    emptyNote_ = label(tr("没有匹配的案件或成员"), Style::callout, Tone::secondary);
    emptyNote_->setObjectName(QStringLiteral("sidebarNoMatch"));
    emptyNote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    emptyNote_->setWordWrap(true);
    emptyNote_->setContentsMargins(16, 12, 16, 12);
    emptyNote_->hide();
    v->addWidget(emptyNote_);
    v->addStretch(0);

    // clicked also fires on the row that is already current, where currentChanged would not, so
    // clicking that row still writes it to the store.
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        store_->setSelection(index.data(CaseTreeModel::FolderRole).toString());
    });
    // The row the keyboard moves to is the selection: the detail pane always shows the row marked.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        // While restoreViewState() reshapes the tree, current-row changes are not pushed to the
        // store. An invalid index (after a reset, for example) is ignored.
        if (restoring_ || !index.isValid()) return;
        const QString folder = index.data(CaseTreeModel::FolderRole).toString();
        // The comparison avoids a redundant setSelection, and with it another selectionChanged
        // round.
        if (store_->selection() != folder) store_->setSelection(folder);
    });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // Only user-driven expansion is remembered. Cases opened because the filter found a member
        // are expanded under restoring_, so they are not added.
        if (!restoring_) expanded_.insert(index.data(CaseTreeModel::FolderRole).toString());
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!restoring_) expanded_.remove(index.data(CaseTreeModel::FolderRole).toString());
    });
    connect(tree_, &QTreeView::customContextMenuRequested, this, &CaseSidebar::showContextMenu);
    // Every reset, whether from a store change or a filter change, re-applies the open cases, the
    // highlight and the empty note.
    connect(model_, &QAbstractItemModel::modelReset, this, &CaseSidebar::restoreViewState);
    // New cases need an archive root, so the plus button follows whether one is set.
    connect(store_, &AppStore::rootURLChanged, this, [this] { plus_->setEnabled(store_->rootURL().has_value()); });
    connect(store_, &AppStore::selectionChanged, this, &CaseSidebar::followSelection);
    plus_->setEnabled(store_->rootURL().has_value());
    // Applies the initial open set and the selection to the rows the model built in its
    // constructor.
    restoreViewState();
}

// The remembered set is changed first and then applied, so a toggle on a row that is filtered out
// still takes effect when the row returns.
void CaseSidebar::toggleExpanded(const QString &caseFolder) {
    if (expanded_.contains(caseFolder)) expanded_.remove(caseFolder);
    else expanded_.insert(caseFolder);
    restoreViewState();
}

bool CaseSidebar::isExpanded(const QString &caseFolder) const {
    const QModelIndex index = model_->indexOfFolder(caseFolder);
    // A folder with no row (filtered out or absent) reports the remembered state instead of the
    // view's.
    return index.isValid() ? tree_->isExpanded(index) : expanded_.contains(caseFolder);
}

// After the rows were built anew: open the cases that were open (and those where the filter found
// a member), and show the store's selection.
void CaseSidebar::restoreViewState() {
    restoring_ = true;
    // Forget open cases that are gone (a case renamed on disk comes back closed).
    QSet<QString> present;
    for (const CaseItem &c : store_->cases()) present.insert(c.folder);
    // Keeps only folders that are still cases in the store.
    expanded_.intersect(present);
    const int rows = model_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model_->index(r, 0);
        // A case with a filter-matched member is open whatever is remembered; otherwise it follows
        // expanded_.
        const bool open = model_->memberFound(r) || expanded_.contains(index.data(CaseTreeModel::FolderRole).toString());
        // Only rows whose state differs are touched, which keeps expanded and collapsed signals to
        // the ones needed.
        if (open != tree_->isExpanded(index)) tree_->setExpanded(index, open);
    }
    restoring_ = false;
    // The highlight is applied after expansion, so a selected member's case is already open when
    // it is scrolled to.
    updateSelectionHighlight();
    updateEmptyNote();
}

void CaseSidebar::updateEmptyNote() {
    // The note shows only for a non-blank filter that leaves no rows. An archive with no cases and
    // no filter shows the empty tree, not the note.
    const bool none = !model_->filterText().trimmed().isEmpty() && model_->rowCount() == 0;
    emptyNote_->setVisible(none);
    tree_->setVisible(!none);
}

// isVisibleTo(this) answers correctly even while the sidebar itself is not shown.
QString CaseSidebar::emptyFilterNote() const { return emptyNote_->isVisibleTo(this) ? emptyNote_->text() : QString(); }

std::optional<CaseItem> CaseSidebar::caseOfRow(const QModelIndex &index) const {
    // Only a valid case row resolves. Its CaseItem is found again in the store by folder and
    // returned as a copy.
    if (!index.isValid() || !index.data(CaseTreeModel::IsCaseRole).toBool()) return std::nullopt;
    const QString folder = index.data(CaseTreeModel::FolderRole).toString();
    for (const CaseItem &c : store_->cases())
        if (c.folder == folder) return c;
    return std::nullopt;
}

bool CaseSidebar::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses are examined; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier other than keypad lets the key pass, so combinations such as Ctrl+F or
    // Shift+Tab are never swallowed here.
    if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
    // The first Escape clears the filter text; an Escape with the field already empty moves the
    // focus to the list.
    if (watched == filterField_ && key->key() == Qt::Key_Escape) {
        if (filterField_->text().isEmpty()) tree_->setFocus(Qt::OtherFocusReason);
        else setFilterText(QString());
        return true;
    }
    // Down leaves the filter for the list, but not while the no-match note hides the tree. With no
    // current row, the first case becomes current, which also selects it through currentChanged.
    if (watched == filterField_ && key->key() == Qt::Key_Down && tree_->isVisible()) {
        tree_->setFocus(Qt::TabFocusReason);
        if (!tree_->currentIndex().isValid() && model_->rowCount() > 0) tree_->setCurrentIndex(model_->index(0, 0));
        return true;
    }
    if (watched != tree_) return QWidget::eventFilter(watched, event);
    const QModelIndex index = tree_->currentIndex();
    if (!index.isValid()) return QWidget::eventFilter(watched, event);
    const bool isCase = index.data(CaseTreeModel::IsCaseRole).toBool();
    const QString folder = index.data(CaseTreeModel::FolderRole).toString();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The row is made the selection before acting, so the detail pane matches the row that was
        // acted on.
        if (store_->selection() != folder) store_->setSelection(folder);
        // On a case row the key opens or closes it; on a member row it asks for that member's
        // screen.
        if (isCase) toggleExpanded(folder);
        else emit openRequested(folder);
        return true;
    case Qt::Key_Delete:
        // The key is consumed even when no case resolves, so Delete never reaches the tree's own
        // handling.
        if (const auto c = caseOfRow(index)) emit deleteRequested(*c);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CaseSidebar::followSelection() {
    // If a member is selected whose case is closed, the case is opened first. restoreViewState()
    // then updates the highlight itself, hence the early return.
    if (store_->selectedMember())
        if (auto c = store_->selectedCase(); c && !expanded_.contains(c->folder)) {
            expanded_.insert(c->folder);
            restoreViewState();
            return;
        }
    updateSelectionHighlight();
}

void CaseSidebar::updateSelectionHighlight() {
    const auto sel = store_->selection();
    const QModelIndex index = sel ? model_->indexOfFolder(*sel) : QModelIndex();
    QItemSelectionModel *selection = tree_->selectionModel();
    // Blocking the selection model keeps this programmatic change from firing currentChanged back
    // into the store.
    const QSignalBlocker block(selection);
    if (index.isValid()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        tree_->scrollTo(index);
    } else {
        // With no selection in the store, or a selection that is filtered out, no row is
        // highlighted.
        selection->clearSelection();
    }
    // The delegate draws the highlight, so the viewport is repainted explicitly.
    tree_->viewport()->update();
}

void CaseSidebar::setFilterText(const QString &text) {
    // Setting the field fires textChanged, which re-enters this method. The comparison here, and
    // the model's same-text check, stop that second pass from doing anything.
    if (filterField_->text() != text) filterField_->setText(text);
    model_->setFilterText(text);
    // Also called directly, because an unchanged filter resets nothing in the model, so
    // restoreViewState() would not run.
    updateEmptyNote();
}

QStringList CaseSidebar::shownCaseNames() const {
    QStringList names;
    // Case rows display their folder name, so these are folder names in listed order.
    for (int r = 0; r < model_->rowCount(); ++r) names << model_->index(r, 0).data().toString();
    return names;
}

QStringList CaseSidebar::shownMemberNames() const {
    QStringList names;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QModelIndex c = model_->index(r, 0);
        // Members of closed cases are not listed, since they are not on screen.
        if (!tree_->isExpanded(c)) continue;
        for (int m = 0; m < model_->rowCount(c); ++m) names << model_->index(m, 0, c).data().toString();
    }
    return names;
}

QRect CaseSidebar::rowRect(const QString &folder) const {
    const QModelIndex index = model_->indexOfFolder(folder);
    if (!index.isValid()) return {};
    // A member under a closed case has no visible rect, so an empty one is returned.
    if (index.parent().isValid() && !tree_->isExpanded(index.parent())) return {};
    return tree_->visualRect(index);
}

bool CaseSidebar::isSelectedRow(const QString &folder) const {
    const QModelIndex index = model_->indexOfFolder(folder);
    return index.isValid() && tree_->selectionModel()->isSelected(index);
}

void CaseSidebar::showContextMenu(const QPoint &pos) {
    const QModelIndex index = tree_->indexAt(pos);
    if (!index.isValid() || !index.data(CaseTreeModel::IsCaseRole).toBool()) return;
    const QString folder = index.data(CaseTreeModel::FolderRole).toString();
    // menu.exec() runs a nested event loop in which the sidebar may be deleted; the QPointer
    // detects that before members are touched.
    QPointer<CaseSidebar> self(this);
    QMenu menu;
    menu.setObjectName("caseContextMenu");
    QAction *openA = menu.addAction(Icons::icon("folder"), tr("打开文件夹"));
    QAction *renameA = menu.addAction(Icons::icon("pencil"), tr("在%1中重命名").arg(fileManagerName()));
    menu.addSeparator();
    QAction *deleteA = menu.addAction(Icons::tinted("trash", QColor(0xc6, 0x28, 0x28)), tr("删除案件…\tDelete"));
    QAction *chosen = menu.exec(tree_->viewport()->mapToGlobal(pos));
    if (!self) return;
    if (chosen == openA) openInFileManager(folder, this);
    else if (chosen == renameA) revealInFileManager(folder, this);
    else if (chosen == deleteA)
        for (const CaseItem &ci : store_->cases())
            if (ci.folder == folder) {
                emit deleteRequested(ci);
                break;
            }
}

void CaseSidebar::openInFileManager(const QString &folder, QWidget *parent) { SystemOpener::open(folder, parent); }

void CaseSidebar::revealInFileManager(const QString &folder, QWidget *parent) {
#if defined(Q_OS_MACOS)
    // "open -R" shows the item selected in Finder.
    if (!QProcess::startDetached("open", {"-R", folder})) SystemOpener::tellFailure(folder, parent);
#elif defined(Q_OS_WIN)
    // "/select," and the native-separator path are passed as separate arguments to Explorer.
    if (!QProcess::startDetached("explorer.exe", {"/select,", QDir::toNativeSeparators(folder)}))
        SystemOpener::tellFailure(folder, parent);
#else
    // Ask a file manager that implements the freedesktop FileManager1 interface to show the
    // folder selected; otherwise open the folder that holds it.
    const QString dbus = QStandardPaths::findExecutable("dbus-send");
    bool shown = false;
    // Both the dbus-send tool and a session bus address are required; otherwise the fallback below
    // is used directly.
    if (!dbus.isEmpty() && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QProcess p;
        // ShowItems takes an array of file URIs and a startup id, given here as an empty string.
        p.start(dbus, {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                   "org.freedesktop.FileManager1.ShowItems",
                   "array:string:" + QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded), "string:"});
        // Waits at most 2 seconds, and counts as shown only on a normal exit with code 0.
        shown = p.waitForFinished(2000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The fallback opens the folder that contains the case, without selecting it.
    if (!shown) SystemOpener::open(QFileInfo(folder).absolutePath(), parent);
#endif
}
