/*
 * Shows one form's fields as rows the consultant can edit, fills the PDF and shows the outcome of
 * the form's own check. A FillSession holds the data. The page answers its rowsReady, fillStarted
 * and checked signals by refreshing the header buttons, the status panel above the rows and the
 * rows themselves. Rows are built in batches through the event loop, and a generation counter
 * stops stale batches. rowWidgets_ maps field paths to rows, so issue navigation (F3, Shift+F3,
 * the status buttons) can build, tint and centre the row in question. pages_ switches to a success
 * panel once the check passes and an output path exists.
 */
#include "Views/Fill/FormFillPage.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "Views/Common/Icons.h"
#include "Views/Common/LayoutClearing.h"
#include "Views/Common/LazyDropdown.h"
#include "Views/Common/PushHeader.h"
#include "Views/Common/SectionHeader.h"
#include "Views/Common/SegmentedControl.h"
#include "Views/Common/SystemOpener.h"
#include "Views/Common/Typography.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Sidebar/CaseSidebar.h"

using namespace Typography;

namespace {

// Free functions here have no QObject::tr, so texts are translated in the "FormFillPage" context
// by hand.
QString tr(const char *text) { return QCoreApplication::translate("FormFillPage", text); }

QString readerNote() { return tr("注意：部分内容本工具未能完整检查，请同时在 Adobe Reader 里 Validate。"); }
// Rows built per event-loop turn. For example, 100 rows are built as 40, 40 and 20 over three
// turns.
constexpr size_t kRowsPerStep = 40;
// Rows wider than this read badly on a large screen: the column stays this wide, centred.
constexpr int kMaxRowsWidth = 1100;

// The widget takes the whole width up to its maximum, centred in what is left.
QHBoxLayout *centred(QWidget *widget) {
    // Each stretch has factor 1 and the widget 1000, so the widget takes nearly all the width up
    // to its maximum. Any surplus is split evenly between the two stretches, which centres it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

// WidgetWithChildrenShortcut fires only while focus is inside `on` or its children. The action is
// parented to `on`, so it lives as long as the page does.
QAction *keyAction(QWidget *on, const QList<QKeySequence> &keys, const std::function<void()> &run) {
    auto *action = new QAction(on);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, on, run);
    on->addAction(action);
    return action;
}

double sinceTap() { return FillSession::millisecondsSinceTap(); }

// The object-name selector keeps the style to this frame, not its children. An alpha of 20 out of
// 255 gives only a faint wash of the tint.
QWidget *tintedPanel(const QColor &tint) {
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("statusPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#statusPanel { background: rgba(%1,%2,%3,20); border-radius: 8px; }")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue()));
    return panel;
}

// A fixed size keeps layouts from stretching the icon beyond its pixmap.
QLabel *iconLabel(const QString &symbol, const QColor &tint, int size) {
    auto *l = new QLabel;
    l->setPixmap(Icons::pixmap(symbol, size, tint));
    l->setFixedSize(size, size);
    return l;
}



}  // namespace

FormFillPage::FormFillPage(FormMapping form, ClientProfile profile, VisaApplication application, QString folder,
                             QWidget *parent)
    : QWidget(parent) {
    // The title is read before `form` is moved into the session.
    const QString title = q(form.title);
    session_ = new FillSession(std::move(form), std::move(profile), std::move(application), std::move(folder), this);
    setObjectName(QStringLiteral("formFillSheet"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new PushHeader(title);
    connect(header, &PushHeader::back, this, &FormFillPage::backRequested);
    importButton_ = new QPushButton(Icons::icon(QStringLiteral("wand.and.sparkles")), QString());
    importButton_->setObjectName(QStringLiteral("importButton"));
    importButton_->setToolTip(tr("补全资料：从演示数据 / 已填 PDF / ChatGPT JSON 导入 (Ctrl+I)"));
    importButton_->setIconSize(QSize(20, 20));
    connect(importButton_, &QPushButton::clicked, this, &FormFillPage::openImport);
    fillButton_ = new QPushButton(tr("一键填写PDF并校验"));
    fillButton_->setObjectName(QStringLiteral("fillButton"));
    // Default button: Return in the page's dialog context presses it.
    fillButton_->setDefault(true);
    fillButton_->setMinimumHeight(30);
    fillButton_->setStyleSheet(QStringLiteral(
        "QPushButton#fillButton { background: %1; color: white; border-radius: 6px; padding: 4px 14px; font-weight: 600; }"
        "QPushButton#fillButton:disabled { background: #9bbbe3; }"
        "QPushButton#fillButton:focus { border: 2px solid %2; padding: 2px 12px; }")
                                   .arg(Icons::accent().name(), Icons::accent().darker(170).name()));
    fillButton_->setToolTip(tr("填写空白表并用表单自己的规则校验 (Ctrl+Enter)"));
    connect(fillButton_, &QPushButton::clicked, this, &FormFillPage::fill);
    doneButton_ = new QPushButton(tr("完成"));
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    doneButton_->setMinimumHeight(30);
    // Done leaves the page just as the header's back arrow does.
    connect(doneButton_, &QPushButton::clicked, this, &FormFillPage::backRequested);
    header->addTrailing(importButton_);
    header->addTrailing(fillButton_);
    header->addTrailing(doneButton_);
    v->addWidget(header);
    v->addWidget(divider());

    pages_ = new QStackedWidget;
    v->addWidget(pages_, 1);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("fillRows"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    // The status stays above the rows while they scroll, so the issue buttons stay at hand.
    status_ = new QWidget;
    auto *statusLayout = new QVBoxLayout(status_);
    statusLayout->setContentsMargins(16, 10, 16, 4);
    auto *rowsPage = new QWidget;
    auto *rowsPageLayout = new QVBoxLayout(rowsPage);
    rowsPageLayout->setContentsMargins(0, 0, 0, 0);
    rowsPageLayout->setSpacing(0);
    // 1100 + 32 matches the rows' cap plus the scrolled column's 16px side margins, so the status
    // lines up with the rows below it.
    status_->setMaximumWidth(kMaxRowsWidth + 32);
    rowsPageLayout->addLayout(centred(status_));
    rowsPageLayout->addWidget(scroll_, 1);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("fillRowsColumn"));
    rows->setMaximumWidth(kMaxRowsWidth);

    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    column->addLayout(centred(rows));
    column->addStretch(1);
    // Shown until buildRows clears the rows layout, which also drops this pointer.
    loadingLabel_ = label(tr("正在载入表单字段…"), Style::body, Tone::secondary);
    rowsLayout_->addWidget(loadingLabel_);
    scroll_->setWidget(content);
    // Viewport resizes reach eventFilter, which keeps every row's label column at half the visible
    // width.
    scroll_->viewport()->installEventFilter(this);
    setFocusProxy(scroll_);
    pages_->addWidget(rowsPage);
    rowsPage_ = rowsPage;

    success_ = new QWidget;
    success_->setObjectName(QStringLiteral("successPanel"));
    // An empty layout for now; showSuccessPanel fills it and casts it back to QVBoxLayout.
    new QVBoxLayout(success_);
    pages_->addWidget(success_);

    // Buttons and status come first. Then the first batch of rows is built, and loaded is emitted
    // only after that batch exists.
    connect(session_, &FillSession::rowsReady, this, [this] {
        updateButtons();
        showStatus();
        buildRows();
        emit loaded();
    });
    connect(session_, &FillSession::fillStarted, this, [this] {
        updateButtons();
        showStatus();
    });
    // The verdict is shown before fillFinished, so listeners see the marked rows or the success
    // panel.
    connect(session_, &FillSession::checked, this, [this] {
        showVerdict();
        emit fillFinished();
    });
    // The keyboard's way through the screen.
    keyAction(this, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}, [this] {
        // Same guard as the button: nothing happens while it is hidden after success, or disabled.
        if (fillButton_->isVisible() && fillButton_->isEnabled()) fill();
    });
    keyAction(this, {QKeySequence(Qt::Key_F3)}, [this] { step(+1); });
    keyAction(this, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { step(-1); });
    keyAction(this, {QKeySequence(Qt::CTRL | Qt::Key_I)}, [this] {
        if (importButton_->isVisible() && importButton_->isEnabled()) openImport();
    });
    // Initial state before the session reports anything: the loading label, the button states and
    // usually no status.
    updateButtons();
    showStatus();
}

FormFillPage::~FormFillPage() = default;

// Does nothing while importSheet_ is null.
void FormFillPage::importRefused(const QString &reason) {
    if (importSheet_) importSheet_->refuse(reason);
}

// Uses the label of the first row whose path matches the issue; an issue with no row falls back to
// the issue's own naming.
QString FormFillPage::issueName(const BWIssue &issue) const {
    for (const FillRow &row : session_->rows())
        if (row.path == issue.path) return q(row.label);
    return fallbackIssueName(issue);
}

// The issue's label, or else the last dotted piece of its path: "a.b.c" gives "c". A path of only
// dots has no pieces and is shown whole.
QString FormFillPage::fallbackIssueName(const BWIssue &issue) {
    if (!issue.label.empty()) return q(issue.label);
    const QStringList pieces = q(issue.path).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? q(issue.path) : pieces.last();
}

void FormFillPage::updateButtons() {
    const FillSession &s = *session_;
    // Success needs three things: a pass, a result, and a non-empty output path. Only then do
    // import and fill give way to Done and the success page.
    const bool success = s.passed() && s.result() && !s.outputPath().isEmpty();
    importButton_->setVisible(!success);
    fillButton_->setVisible(!success);
    doneButton_->setVisible(success);
    importButton_->setEnabled(!s.loading() && !s.busy());
    fillButton_->setEnabled(s.canFill());
    fillButton_->setText(s.busy() ? tr("正在填写并校验…") : tr("一键填写PDF并校验"));
    pages_->setCurrentWidget(success ? success_ : rowsPage_);
}

// Rebuilds the status panel from scratch each call. An error message takes priority over issues.
// The issue panel appears when the check did not pass but produced a result with issues or ran
// incomplete. With neither, the status area is hidden.
void FormFillPage::showStatus() {
    clearLayout(status_->layout());
    auto *layout = static_cast<QVBoxLayout *>(status_->layout());
    const QString &errorText = session_->errorText();
    const std::optional<BWValidation> &result = session_->result();
    if (!errorText.isEmpty()) {
        auto *panel = tintedPanel(Icons::errorRed());
        auto *h = new QHBoxLayout(panel);
        h->addWidget(iconLabel(QStringLiteral("xmark.octagon.fill"), Icons::errorRed(), 18), 0, Qt::AlignTop);
        auto *text = label(errorText, Style::callout);
        text->setObjectName(QStringLiteral("errorText"));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(Icons::errorRed().name()));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(text, 1);
        layout->addWidget(panel);
    } else if (!session_->passed() && result && (!errorList().empty() || !result->full)) {
        const auto list = errorList();
        const int count = int(list.size());
        // Clamps the session's cursor into the list: with 5 issues, a cursor of 7 shows the 5th
        // and -1 shows the 1st.
        const int current = std::max(0, std::min(count - 1, session_->issueCursor()));
        auto *panel = tintedPanel(Icons::warningOrange());
        auto *col = new QVBoxLayout(panel);
        auto *top = new QHBoxLayout;
        top->addWidget(iconLabel(QStringLiteral("exclamationmark.circle.fill"), Icons::warningOrange(), 18));
        const QString counts = tr("%1 项必填缺失、%2 项格式错误")
                                   .arg(result->missing.size())
                                   .arg(result->formatErr.size());
        // A check that did not run to its end never reads as passed: what it found so far is listed.
        auto *headline = label(!result->full ? tr("未能完整校验") + (count ? tr("：已查到 ") + counts : QString())
                                              : tr("还有 ") + counts,
                               Style::headline, Tone::primary, QFont::DemiBold);
        headline->setObjectName(QStringLiteral("issueHeadline"));
        top->addWidget(headline, 1);
        // No listed issues is only reachable for an incomplete check. The panel then has the
        // headline and the reason, but no navigation.
        if (count == 0) {
            col->addLayout(top);
            addIncompleteNote(col);
            layout->addWidget(panel);
            status_->setVisible(true);
            return;
        }
        // One-based, for example "3/7".
        auto *position = label(QStringLiteral("%1/%2").arg(current + 1).arg(count), Style::callout, Tone::secondary);
        position->setObjectName(QStringLiteral("issuePosition"));
        QFont mono = position->font();
        // Monospaced digits keep the counter's width steady as it changes.
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        position->setFont(mono);
        top->addWidget(position);
        auto *up = new QToolButton;
        up->setObjectName(QStringLiteral("previousError"));
        up->setIcon(Icons::icon(QStringLiteral("chevron.up")));
        up->setToolTip(tr("上一个错误 (Shift+F3)"));
        up->setAutoRaise(true);
        connect(up, &QToolButton::clicked, this, [this] { step(-1); });
        auto *down = new QToolButton;
        down->setObjectName(QStringLiteral("nextError"));
        down->setIcon(Icons::icon(QStringLiteral("chevron.down")));
        // With a single issue, "next" only locates it again, and the tooltip says so.
        down->setToolTip(count == 1 ? tr("定位到该错误 (F3)") : tr("下一个错误 (F3)"));
        down->setAutoRaise(true);
        connect(down, &QToolButton::clicked, this, [this] { step(+1); });
        top->addWidget(up);
        top->addWidget(down);
        col->addLayout(top);
        const QString name = QStringLiteral("• ") + issueName(list[size_t(current)]);
        auto *jump = new QPushButton;
        jump->setObjectName(QStringLiteral("currentError"));
        // Elided to the viewport width less 40px, never below 200px. The full name stays in the
        // tooltip.
        jump->setText(jump->fontMetrics().elidedText(name, Qt::ElideRight, std::max(200, scroll_->viewport()->width() - 40)));
        jump->setToolTip(name);
        jump->setFlat(true);
        jump->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 2px;"));
        connect(jump, &QPushButton::clicked, this, &FormFillPage::scrollToCurrent);
        col->addWidget(jump);
        if (!result->full) addIncompleteNote(col);
        layout->addWidget(panel);
        // Made after the rows, they still come after the header's buttons when tabbing.
        QWidget::setTabOrder(doneButton_, up);
        QWidget::setTabOrder(up, down);
        QWidget::setTabOrder(down, jump);
    }
    // Also hides the area when the error branch and the issue branch both added nothing.
    status_->setVisible(layout->count() > 0);
}

void FormFillPage::addIncompleteNote(QVBoxLayout *to) const {
    // Only called when the session has a result.
    const BWValidation &result = *session_->result();
    QString reason = result.incomplete.empty() ? QString() : q(result.incomplete.front());
    // Several reasons show the first one plus a count: three give "<first> 等 3 处". With none, a
    // generic sentence stands in.
    if (result.incomplete.size() > 1) reason += tr(" 等 %1 处").arg(result.incomplete.size());
    auto *why = label(tr("原因：") + (reason.isEmpty() ? tr("表单的检查脚本没有全部运行") : reason),
                      Style::caption, Tone::secondary);
    why->setObjectName(QStringLiteral("incompleteReason"));
    why->setWordWrap(true);
    why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    to->addWidget(why);
    to->addWidget(label(readerNote(), Style::caption, Tone::secondary));
}

int FormFillPage::labelWidth() const {
    // Half the row width minus 6, at least 140, and 230 before the first resize. A row width of
    // 1100 gives 544, and the label itself is set 16 narrower, at 528. A row width of 200 gives
    // 140.
    return rowWidth_ > 0 ? std::max(int(rowWidth_ * 0.5 - 6), 140) : 230;
}

bool FormFillPage::eventFilter(QObject *watched, QEvent *event) {
    // Only viewport resizes matter. The event still goes on to the base filter.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) updateRowWidth();
    return QWidget::eventFilter(watched, event);
}

void FormFillPage::updateRowWidth() {
    // The 32px taken off the viewport width is the scrolled column's side margins; the result is
    // capped at the rows' maximum. An unchanged width skips the walk over every built row.
    const int width = std::min(scroll_->viewport()->width() - 32, kMaxRowsWidth);
    if (width == rowWidth_) return;
    rowWidth_ = width;
    // Entries whose widget is null are skipped. Rows built later get the width in makeRow.
    for (auto &[path, row] : rowWidgets_)
        if (row)
            if (auto *l = row->findChild<QWidget *>(QStringLiteral("rowLabel"))) l->setFixedWidth(labelWidth() - 16);
}

// Pairs each shown row index with a section title. The title is set only where the group changes
// from the previous row, and an empty group reads as "其它". Groups A, A, B give ("A",0), ("",1),
// ("B",2). A group that comes back after another gets a second header.
std::vector<std::pair<QString, size_t>> FormFillPage::shownRows() const {
    const std::vector<FillRow> &views = session_->rows();
    std::vector<std::pair<QString, size_t>> shown;
    std::optional<std::string> group;
    for (size_t i : shownRowOrder(views, session_->issuePaths())) {
        const bool first = !group || *group != views[i].group;
        group = views[i].group;
        shown.emplace_back(first ? (group->empty() ? tr("其它") : q(*group)) : QString(), i);
    }
    return shown;
}

void FormFillPage::buildRows() {
    // Bumping the generation makes batches already queued by buildMoreRows do nothing.
    ++rowsGeneration_;
    clearLayout(rowsLayout_);
    loadingLabel_ = nullptr;
    rowWidgets_.clear();
    // The tinted row may be among the cleared widgets, so the pointer is dropped.
    marked_ = nullptr;
    pending_ = shownRows();
    pendingAt_ = 0;
    buildMoreRows();
    // The timing line is logged once per page, after the event loop has run a turn.
    if (!rowsReported_) {
        rowsReported_ = true;
        const int count = int(pending_.size());
        QTimer::singleShot(0, this, [count] {
            qInfo().noquote() << QString::asprintf("[OPEN] tap→rowsRendered %.0fms (%d rows)", sinceTap(), count);
        });
    }
}

// Builds the next rows; the rest follow from the event loop, so the first screen shows at once.
void FormFillPage::buildMoreRows() {
    const size_t end = std::min(pending_.size(), pendingAt_ + kRowsPerStep);
    std::vector<QWidget *> made;
    for (; pendingAt_ < end; ++pendingAt_) {
        const auto &[group, index] = pending_[pendingAt_];
        // A section header goes right before the first row of its group.
        if (!group.isEmpty()) {
            made.push_back(sectionHeader(group));
            rowsLayout_->addWidget(made.back());
        }
        const FillRow &view = session_->rows()[index];
        QWidget *row = makeRow(view);
        rowsLayout_->addWidget(row);
        made.push_back(row);
        // The map lets navigation and re-marking find a row by its field path.
        rowWidgets_[view.path] = row;
    }
    // Laid out and shown together, before anything is painted: a row never shows for a moment at
    // its default place and size.
    for (QWidget *w : made) w->setVisible(true);  // a layout leaves out what is not shown yet
    rowsLayout_->activate();
    scroll_->widget()->layout()->activate();
    QEvent grown(QEvent::LayoutRequest);  // the scrolled content takes its new height now, not later
    QCoreApplication::sendEvent(scroll_, &grown);
    // More rows remain: the rest go on the next turn, tied to this generation so a rebuild in
    // between cancels them.
    if (pendingAt_ < pending_.size()) {
        const int generation = rowsGeneration_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == rowsGeneration_) buildMoreRows();
        });
    }
}

// Builds one row: a label column, a lock column and an editor chosen by the field's type. Each
// editor hands its changes to setLocal under the row's path.
QWidget *FormFillPage::makeRow(const FillRow &view) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("fillRow"));
    row->setProperty("path", q(view.path));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSpacing(10);

    // The label column: the lock of a read-only row, the label (wrapping), a red "*" for a
    // required question of the form's own; right-aligned against the value.
    // "<b>8B</b> 曾居住国家 第1行 *" over the English label in grey.
    QString text;
    // When the headline begins with the field number and a space, the number is bolded. For "8B
    // 曾居住国家", this gives "<b>8B</b> 曾居住国家". Both parts are escaped because the label shows rich
    // text.
    const QString headline = q(view.headline.empty() ? view.label : view.headline);
    if (!view.number.empty() && headline.startsWith(q(view.number) + u' '))
        text = QStringLiteral("<b>%1</b>%2").arg(q(view.number).toHtmlEscaped(), headline.mid(int(q(view.number).size())).toHtmlEscaped());
    else
        text = headline.toHtmlEscaped();
    // Only editable required rows get the red star.
    if (!view.readonly && view.required) text += QStringLiteral(" <span style=\"color:%1\">*</span>").arg(Icons::errorRed().name());
    if (!view.english.empty())
        text += QStringLiteral("<br><span style=\"color:%1; font-size:small\">%2</span>")
                    .arg(Icons::secondaryText().name(), q(view.english).toHtmlEscaped());
    auto *name = label(text, Style::callout, view.readonly ? Tone::secondary : Tone::primary);
    name->setObjectName(QStringLiteral("rowLabel"));
    name->setTextFormat(Qt::RichText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The lock stands between the label (right-aligned) and its value, beside both.
    auto *lock = view.readonly ? iconLabel(QStringLiteral("lock.fill"), Icons::tertiaryText(), 11) : new QLabel;
    lock->setFixedWidth(12);
    lock->setObjectName(QStringLiteral("lockColumn"));
    // The same width that updateRowWidth gives when the viewport resizes.
    name->setFixedWidth(labelWidth() - 16);
    h->addWidget(name);
    h->addWidget(lock, 0, Qt::AlignVCenter);

    // A copy of the path, captured by value in the editors' handlers.
    const std::string path = view.path;
    QWidget *editor = nullptr;
    if (view.readonly) {
        const std::string shown = shownValue(view);
        // An empty value shows a dash rather than nothing.
        auto *value = label(shown.empty() ? QStringLiteral("—") : q(shown), Style::callout, Tone::secondary);
        value->setObjectName(QStringLiteral("rowValue"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        editor = value;
    } else if (view.type == "dropdown") {
        // A dropdown without options gets an empty list.
        auto *dropdown = new LazyDropdown(view.options.value_or(std::vector<BWFieldOption>{}), localValue(path));
        connect(dropdown, &LazyDropdown::valueChosen, this, [this, path](const QString &v) { setLocal(path, v); });
        editor = dropdown;
    } else if (view.type == "yesno") {
        auto *picker = new SegmentedControl({tr("未填"), tr("是 Yes"), tr("否 No")});
        const QString value = localValue(path);
        // "Y" selects Yes and "N" selects No; anything else shows unset. Choosing unset stores an
        // empty string.
        picker->setCurrentIndex(value == QLatin1String("Y") ? 1 : value == QLatin1String("N") ? 2 : 0);
        connect(picker, &SegmentedControl::currentIndexChanged, this, [this, path](int index) {
            setLocal(path, index == 1 ? QStringLiteral("Y") : index == 2 ? QStringLiteral("N") : QString());
        });
        // The stretch keeps the picker at its own width, on the left.
        auto *holder = new QWidget;
        auto *hh = new QHBoxLayout(holder);
        hh->setContentsMargins(0, 0, 0, 0);
        hh->addWidget(picker);
        hh->addStretch(1);
        editor = holder;
    } else if (view.type == "checkbox") {
        auto *box = new QCheckBox;
        const QString value = localValue(path);
        // Any non-empty value other than "0" is checked. Unchecking stores an empty string, not
        // "0".
        box->setChecked(!value.isEmpty() && value != QLatin1String("0"));
        connect(box, &QCheckBox::toggled, this,
                [this, path](bool on) { setLocal(path, on ? QStringLiteral("1") : QString()); });
        editor = box;
    } else {
        auto *field = new QLineEdit(localValue(path));
        // textEdited fires only for the user's typing, so the initial text is never written back.
        connect(field, &QLineEdit::textEdited, this, [this, path](const QString &v) { setLocal(path, v); });
        editor = field;
    }
    // A read-only value keeps its "rowValue" name.
    if (editor->objectName().isEmpty()) editor->setObjectName(QStringLiteral("rowEditor"));
    h->addWidget(editor, 1);
    markRow(row, view, session_->issuePaths().contains(view.path));
    return row;
}

// The row as the last check left it: its label (and a read-only value) red while in error.
void FormFillPage::markRow(QWidget *row, const FillRow &view, bool inError) const {
    // Returns early when the row already shows this state. The first call always proceeds, because
    // the property is not yet set.
    if (row->property("inError").isValid() && row->property("inError").toBool() == inError) return;
    row->setProperty("inError", inError);
    const QString red = inError ? QStringLiteral("color: %1;").arg(Icons::errorRed().name()) : QString();
    if (auto *name = row->findChild<QLabel *>(QStringLiteral("rowLabel"))) name->setStyleSheet(red);
    if (auto *value = row->findChild<QLabel *>(QStringLiteral("rowValue"))) value->setStyleSheet(red);
    // The form's whole question, then what the row's state asks of the consultant.
    QString tip = q(view.asked);
    // A yes/no of the records left empty is a question nobody has answered yet, not a gap.
    const bool unanswered = view.readonly && view.conceptKey && view.conceptKey->starts_with("bg.") &&
                            !view.conceptKey->ends_with("Details");
    // Each note names what the consultant can do: answer in the applicant's records, fill the
    // records, or correct the field here. Read-only rows outside an error still say where they are
    // edited.
    const QString note = inError ? (unanswered      ? tr("申请人尚未回答这一问——请回到成员页面，在申请人档案中按申请人的回答选择是或否")
                                    : view.readonly ? tr("此项必填但档案为空——请回到成员页面在档案中补充")
                                                    : tr("表单的检查指出此项缺失或格式有误，请修正"))
                         : view.readonly ? tr("此项来自成员档案，只读；如需修改，请回到成员页面修改。")
                                         : QString();
    // A blank line separates the form's question from the note; with no question, the note stands
    // alone.
    if (!note.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) + note;
    row->setToolTip(tip);
}

QWidget *FormFillPage::rowWidget(const std::string &path) const {
    auto it = rowWidgets_.find(path);
    // Null when no row has been built for the path.
    return it == rowWidgets_.end() ? nullptr : it->second.data();
}

void FormFillPage::step(int delta) {
    // When the session does not move its cursor, the status and the scroll stay as they are.
    if (!session_->step(delta)) return;
    showStatus();
    scrollToCurrent();
}

// Locates the issue at the clamped cursor and builds any remaining batches at once until its row
// exists. It then moves the tint from the previously marked row to this one and centres it.
void FormFillPage::scrollToCurrent() {
    const auto list = errorList();
    if (list.empty()) return;
    const BWIssue &issue = list[size_t(std::min(int(list.size()) - 1, session_->issueCursor()))];
    // The row may not be built yet: build the rest now.
    while (!rowWidget(issue.path) && pendingAt_ < pending_.size()) buildMoreRows();
    QWidget *row = rowWidget(issue.path);
    if (!row) return;
    if (marked_) {
        marked_->setAutoFillBackground(false);
        marked_->setPalette(QPalette());
    }
    row->setAutoFillBackground(true);
    QPalette p = row->palette();
    // The warning colour at alpha 40 of 255, a light wash behind the row.
    p.setColor(QPalette::Window, QColor(Icons::warningOrange().red(), Icons::warningOrange().green(), Icons::warningOrange().blue(), 40));
    row->setPalette(p);
    marked_ = row;
    // Centred now, and again once rows built just now have resized the scrolled content.
    const QPointer<QWidget> target(row);
    auto centre = [this, target] {
        if (!target) return;
        // Row centre in content coordinates, minus half the viewport. A centre at 900 in a 400px
        // viewport scrolls to 700; the scroll bar clamps values past its range.
        const int y = target->mapTo(scroll_->widget(), QPoint(0, 0)).y() + target->height() / 2;
        scroll_->verticalScrollBar()->setValue(y - scroll_->viewport()->height() / 2);
    };
    scroll_->widget()->layout()->activate();
    centre();
    // Runs again after the event loop, once freshly built rows have changed the content height.
    QTimer::singleShot(0, this, centre);
}

void FormFillPage::showCheck(const BWValidation &check, const QString &output,
                             const std::optional<BWFormInfo> &info) {
    // A check from outside the page goes into the session first, then shows like one from fill().
    session_->takeCheck(check, output, info);
    showVerdict();
}

// The outcome of a fill on screen: the success panel, or the rows marked with the issues. When
// the same rows stay shown (the usual case) they are marked where they stand, not made again.
void FormFillPage::showVerdict() {
    // The panel is built here, but updateButtons is what switches pages_ to it.
    if (session_->passed()) showSuccessPanel();
    if (marked_) {
        marked_->setAutoFillBackground(false);
        marked_->setPalette(QPalette());
        marked_ = nullptr;
    }
    // When nothing is loading and the shown list equals the one built, the built rows are only
    // re-marked. Rows still pending are marked by makeRow as they are built.
    if (!session_->loading() && shownRows() == pending_) {
        const std::vector<FillRow> &views = session_->rows();
        for (size_t k = 0; k < pendingAt_; ++k) {
            const FillRow &view = views[pending_[k].second];
            if (QWidget *row = rowWidget(view.path)) markRow(row, view, session_->issuePaths().contains(view.path));
        }
    } else {
        buildRows();
    }
    updateButtons();
    showStatus();
    // The first issue in view at once: the consultant starts where the form needs them.
    if (!session_->passed() && !session_->issues().empty()) scrollToCurrent();
}

void FormFillPage::showSuccessPanel() {
    auto *layout = static_cast<QVBoxLayout *>(success_->layout());
    // Rebuilt from empty on every pass.
    clearLayout(layout);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto *seal = iconLabel(QStringLiteral("checkmark.seal.fill"), Icons::successGreen(), 56);
    layout->addWidget(seal, 0, Qt::AlignHCenter);
    auto *title = label(tr("校验通过"), Style::largeTitle, Tone::primary, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    const FillSession &s = *session_;
    auto *file = label(QFileInfo(s.outputPath()).fileName(), Style::body, Tone::secondary);
    file->setObjectName(QStringLiteral("outputName"));
    file->setAlignment(Qt::AlignHCenter);
    layout->addWidget(file);
    if (const auto &info = s.outputInfo()) {
        QString facts = tr("%1 · 版本 %2 · ")
                            .arg(q(info->form.empty() ? s.form().id : info->form),
                                 info->edition.empty() ? tr("未标明") : q(info->edition));
        // Three states: no certified signature, an intact one, or a broken one.
        facts += !info->certified ? tr("没有官方认证签名")
                 : info->intact   ? tr("官方认证完好")
                                  : tr("官方认证已失效");
        auto *factsLabel = label(facts, Style::callout, Tone::secondary);
        factsLabel->setObjectName(QStringLiteral("formFacts"));
        factsLabel->setAlignment(Qt::AlignHCenter);
        layout->addWidget(factsLabel);
    }
    if (s.result() && !s.result()->warnings.empty()) {
        // Fields the form only colours red: they do not stop its Validate button.
        QStringList names;
        // Warnings are named the same way as issues, preferring the row's label.
        for (const BWIssue &w : s.result()->warnings) names << issueName(w);
        auto *note = label(tr("另有 %1 项在 Adobe Reader 里会标红（不影响通过）：%2")
                               .arg(s.result()->warnings.size())
                               .arg(names.join(QCoreApplication::translate("FormFillPage", "、"))),
                           Style::callout);
        note->setObjectName(QStringLiteral("checkWarnings"));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(Icons::warningOrange().name()));
        note->setAlignment(Qt::AlignHCenter);
        note->setWordWrap(true);
        // Fixed at 520px, with a height set from the same width, as the reader-step note below is.
        note->setFixedWidth(520);
        note->setMinimumHeight(note->heightForWidth(520));
        layout->addWidget(note, 0, Qt::AlignHCenter);
    }
    auto *next = label(tr("提交前还要做一步：在 Adobe Reader 中打开这个文件，点表上的 Validate 按钮。"
                                      "IRCC 要的二维码页只由表单自己的 Validate 按钮生成，本工具不能代替。"),
                       Style::callout, Tone::secondary);
    next->setObjectName(QStringLiteral("readerStep"));
    next->setAlignment(Qt::AlignHCenter);
    next->setWordWrap(true);
    next->setFixedWidth(520);
    next->setMinimumHeight(next->heightForWidth(520));  // a centred label gets no height for its width
    layout->addWidget(next, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *open = new QPushButton(Icons::icon(QStringLiteral("arrow.up.forward.app")), tr("打开 PDF"));
    open->setObjectName(QStringLiteral("openPdf"));
    // A failed open shows its message over this page.
    connect(open, &QPushButton::clicked, this, [this] { SystemOpener::open(session_->outputPath(), this); });
#if defined(Q_OS_MACOS)
    const QString revealText = tr("在 Finder 显示");
#else
    const QString revealText = tr("在文件夹中显示");
#endif
    auto *reveal = new QPushButton(Icons::icon(QStringLiteral("magnifyingglass")), revealText);
    reveal->setObjectName(QStringLiteral("revealPdf"));
    // The reveal is handed to the sidebar's file-manager helper with this page as parent.
    connect(reveal, &QPushButton::clicked, this, [this] { CaseSidebar::revealInFileManager(session_->outputPath(), this); });
    buttons->addWidget(open);
    buttons->addWidget(reveal);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(2);
}

QWidget *FormFillPage::openImport() {
    // Makes a new sheet on every call, deleted when closed. importSheet_ keeps it reachable for
    // importRefused, and its imported signal is passed on as importShared.
    auto *sheet = new ProfileImportSheet(this);
    importSheet_ = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setSource(ProfileImportSheet::Source::pdf);
    connect(sheet, &ProfileImportSheet::imported, this, &FormFillPage::importShared);
    sheet->open();
    return sheet;
}
