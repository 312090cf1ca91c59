/*
 * Shows one member. The body holds a header with a back action, two tabs whose record editors show
 * the profile and the application, a message bar, a conflict bar, and the forms panel below them
 * in a splitter. Screens such as form filling and questionnaire review are pushed over the body in
 * `pushed_`, whose index 0 is always the body. Every record change made here goes through
 * `setProfile`, `setApplication` or `applyImport`, which write through `binding_` and push a
 * `RecordChange` onto `undo_` unless `undoing_` is raised by an undo that is reapplying an older
 * record. An application-wide event filter sends Ctrl+Z and redo inside editor fields to that
 * stack, and a store change refreshes the editors, the forms list and the conflict bar.
 */
#include "Views/Member/MemberPage.h"

#include <QAction>
#include <QCoreApplication>
#include <algorithm>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include "Forms/ConfirmationSheet.h"
#include "Forms/ConfirmationSheetPdf.h"
#include "Forms/FillWorkflow.h"
#include "Model/BackgroundJob.h"
#include "Forms/FormValues.h"
#include "Forms/MemberForms.h"
#include "Forms/WorkLocationList.h"
#include "Views/Common/Icons.h"
#include "Views/Member/ApplicationSections.h"
#include "Views/Member/ConflictMergeSheet.h"
#include "Views/Member/FormsPanel.h"
#include "Views/Member/ProfileSections.h"
#include "Views/Member/RecordEditor.h"
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Views/Import/IdentityQuestion.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Fill/FormFillPage.h"
#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"
#include "Import/IdentityCheck.h"
#include "Import/MembersWords.h"
#include "Import/ProfileMerge.h"
#include "Model/AtomicWrite.h"
#include "Model/MemberLock.h"
#include "Model/RecordHistory.h"
#include <QMessageBox>
#include "Views/Common/SegmentedControl.h"
#include "Views/Common/SystemOpener.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// One record change: the record before and after. The change is already written when pushed.
template <class Record>
class RecordChange : public QUndoCommand {
public:
    // `QUndoStack::push` calls `redo()` at once. `first_` turns that first call into a no-op,
    // because the change is already written when pushed. Later redos reapply `after_`, and undo
    // reapplies `before_`, through `apply_`.
    RecordChange(Record before, Record after, std::function<void(const Record &)> apply)
        : before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply)) {
        setText(QCoreApplication::translate("MemberPage", "修改资料"));
    }
    void undo() override { apply_(before_); }
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        apply_(after_);
    }

private:
    Record before_, after_;
    std::function<void(const Record &)> apply_;
    bool first_ = true;
};

// Makes an auto-raised tool button with a tinted 22 px icon. `name` becomes its object name.
QToolButton *iconButton(const QString &symbol, const QColor &tint, const QString &tip, const char *name) {
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setIcon(Icons::tinted(symbol, tint));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    return b;
}


} // namespace

MemberPage::MemberPage(AppStore *store, const MemberBinding &binding, const QString &title, QWidget *parent)
    : QWidget(parent), store_(store), binding_(binding) {
    setObjectName(QStringLiteral("memberDetail"));
    undo_ = new QUndoStack(this);
    // The detail, and over it the screens pushed from it (the questionnaire review).
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pushed_ = new QStackedWidget;
    outer->addWidget(pushed_);
    auto *body = new QWidget;
    body_ = body;
    // The body is added first, so it sits at index 0. `closePushed` returns to index 0 to show it
    // again.
    pushed_->addWidget(body);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Header with the back action.
    auto *bar = new QWidget;
    auto *hb = new QHBoxLayout(bar);
    hb->setContentsMargins(12, 8, 16, 8);
    hb->setSpacing(8);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(Icons::tinted(QStringLiteral("chevron.left"), Icons::accent()));
    back->setText(tr("返回"));
    back->setToolTip(tr("返回案件"));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(back, &QToolButton::clicked, this, &MemberPage::backRequested);
    hb->addWidget(back);
    auto *backKey = new QAction(body);
    backKey->setShortcut(QKeySequence::Back);
    // The shortcut context is limited to the body and its children. Back therefore works only
    // while focus is in the detail; `push` gives pushed screens their own leave keys.
    backKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(backKey, &QAction::triggered, this, &MemberPage::backRequested);
    body->addAction(backKey);
    auto *t = label(title, Style::headline);
    t->setObjectName(QStringLiteral("memberTitle"));
    hb->addWidget(t, 1);
    v->addWidget(bar);
    v->addWidget(divider());

    // Upper pane: tabs and the editor of the chosen tab.
    auto *upper = new QWidget;
    auto *uv = new QVBoxLayout(upper);
    uv->setContentsMargins(0, 0, 0, 0);
    uv->setSpacing(0);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(12, 8, 12, 8);
    tabRow->setSpacing(14);
    tabs_ = new SegmentedControl({tr("申请人档案"), tr("申请信息")});
    tabs_->setObjectName(QStringLiteral("detailTabs"));
    tabs_->setMaximumWidth(320);
    connect(tabs_, &SegmentedControl::currentIndexChanged, this,
            [this](int i) { setTab(i == 1 ? Tab::application : Tab::profile); });
    tabRow->addWidget(tabs_);
    tabRow->addStretch(1);
    auto *questionnaire = iconButton(QStringLiteral("doc.text.magnifyingglass"), Icons::accent(),
                                     tr("客户问卷：导入问卷 PDF，读出答案并逐题确认/更正"),
                                     "questionnaireButton");
    connect(questionnaire, &QToolButton::clicked, this, &MemberPage::openQuestionnaire);
    auto *import = iconButton(QStringLiteral("wand.and.sparkles"), Icons::accent(),
                              tr("补全资料：从演示数据 / 已填 PDF / ChatGPT JSON 导入"), "importButton");
    import->setToolTip(import->toolTip() + QStringLiteral(" (Ctrl+I)"));
    // `importRequested` is emitted before the sheet is made. The sheet deletes itself on close,
    // and `open()` shows it without blocking.
    connect(import, &QToolButton::clicked, this, [this] {
        emit importRequested();
        openImport()->open();
    });
    auto *importKey = new QAction(body);
    importKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    importKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(importKey, &QAction::triggered, import, &QToolButton::click);
    body->addAction(importKey);
    editButton_ = iconButton(QStringLiteral("square.and.pencil"), Icons::accent(), tr("编辑"), "editButton");
    connect(editButton_, &QToolButton::clicked, this, [this] { setEditing(!editing_); });
    tabRow->addWidget(questionnaire);
    tabRow->addWidget(import);
    tabRow->addWidget(editButton_);
    uv->addLayout(tabRow);

    messageBar_ = new QWidget;
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    auto *mh = new QHBoxLayout(messageBar_);
    mh->setContentsMargins(16, 4, 16, 6);
    messageText_ = label(QString(), Style::callout);
    messageText_->setObjectName(QStringLiteral("messageText"));
    messageText_->setWordWrap(true);
    mh->addWidget(messageText_, 1);
    messageAction_ = new QToolButton;
    messageAction_->setObjectName(QStringLiteral("messageAction"));
    messageAction_->setText(tr("打开 PDF"));
    connect(messageAction_, &QToolButton::clicked, this,
            [this] { SystemOpener::open(messagePath_, this); });
    mh->addWidget(messageAction_);
    auto *dismiss = new QToolButton;
    dismiss->setAutoRaise(true);
    dismiss->setIcon(Icons::tinted(QStringLiteral("xmark"), Icons::secondaryText()));
    dismiss->setToolTip(tr("关闭提示"));
    connect(dismiss, &QToolButton::clicked, messageBar_, &QWidget::hide);
    mh->addWidget(dismiss);
    messageBar_->hide();
    uv->addWidget(messageBar_);

    // Another computer's version of the member's files, waiting for its merge.
    conflictBar_ = new QWidget;
    conflictBar_->setObjectName(QStringLiteral("conflictBar"));
    // Background filling lets the palette's window colour, the warning orange at 14% opacity, tint
    // the whole bar.
    conflictBar_->setAutoFillBackground(true);
    {
        QPalette p = conflictBar_->palette();
        QColor tint = Icons::warningOrange();
        tint.setAlphaF(0.14);
        p.setColor(QPalette::Window, tint);
        conflictBar_->setPalette(p);
    }
    auto *ch = new QHBoxLayout(conflictBar_);
    ch->setContentsMargins(16, 6, 16, 6);
    auto *conflictIcon = new QLabel;
    conflictIcon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16, Icons::warningOrange()));
    ch->addWidget(conflictIcon);
    conflictText_ = label(QString(), Style::callout);
    conflictText_->setObjectName(QStringLiteral("conflictText"));
    conflictText_->setWordWrap(true);
    ch->addWidget(conflictText_, 1);
    auto *merge = new QToolButton;
    merge->setObjectName(QStringLiteral("conflictMergeButton"));
    merge->setText(tr("合并…"));
    connect(merge, &QToolButton::clicked, this, [this] {
        // `openConflictMerge` returns null when there is no store or no conflict copy; then the
        // click does nothing.
        if (ConflictMergeSheet *sheet = openConflictMerge()) sheet->open();
    });
    ch->addWidget(merge);
    uv->addWidget(conflictBar_);
    // Sets the bar's first visibility and text. `storeChanged` updates them afterwards.
    showConflicts();
    uv->addWidget(divider());

    // Each access pair reads from `binding_` and writes through this page's setters, so an
    // editor's writes land on the undo stack.
    const RecordAccess<ClientProfile> profileAccess{[this] { return binding_.profile(); },
                                                    [this](const ClientProfile &p) { return setProfile(p); }};
    const RecordAccess<VisaApplication> applicationAccess{[this] { return binding_.application(); },
                                                      [this](const VisaApplication &a) { return setApplication(a); }};
    // The builder reads the application's kind each time it is called, so the profile sections
    // follow a changed kind when the profile editor is rebuilt.
    profileEditor_ = new RecordEditor(
        [this, profileAccess] { return profileSections(profileAccess, binding_.application().kind); });
    profileEditor_->setObjectName(QStringLiteral("profileEditor"));
    applicationEditor_ = new RecordEditor([applicationAccess] {
        return applicationSections(applicationAccess, workLocationList());
    });
    applicationEditor_->setObjectName(QStringLiteral("applicationEditor"));
    for (RecordEditor *editor : {profileEditor_, applicationEditor_}) {
        connect(editor, &RecordEditor::changedWhileTyping, this, [this](const QString &row) {
            showMessage(tr("“%1”刚在别处被修改（另一窗口或命令行）。你正在输入的内容保留在屏幕上，"
                                       "离开这一栏时写入，替换那次修改。")
                            .arg(row),
                        true);
        });
        connect(editor, &RecordEditor::writeFailed, this, [this](const QString &row) {
            showMessage(tr("无法保存“%1”：成员文件夹不可写（只读或磁盘已满）。输入的内容仍在屏幕上，"
                                       "请检查文件夹后再改一次。")
                            .arg(row),
                        true);
        });
    }
    for (RecordEditor *editor : {profileEditor_, applicationEditor_}) {
        editor->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // An editor may have no content widget yet. `eventFilter` applies the same width cap to
        // content added later.
        if (editor->widget()) editor->widget()->setMaximumWidth(maxRecordsWidth);
    }
    stack_ = new QStackedWidget;
    stack_->addWidget(profileEditor_);
    stack_->addWidget(applicationEditor_);
    uv->addWidget(stack_, 1);

    // Lower pane: the forms.
    forms_ = new FormsPanel(binding_.application(), binding_.memberFolder());
    // Adding or removing a form goes through `setApplication`, so the change becomes an undo step
    // and a failed write is reported.
    connect(forms_, &FormsPanel::addForm, this,
            [this](const std::string &id) { setApplication(withExtraForm(binding_.application(), id)); });
    connect(forms_, &FormsPanel::removeForm, this,
            [this](const std::string &id) { setApplication(withoutExtraForm(binding_.application(), id)); });
    connect(forms_, &FormsPanel::confirmationSheet, this, [this](const FormMapping &form) {
        // The suggested file is placed in the member's folder and named from the form id and
        // today's ISO date.
        const QString suggested = QDir(binding_.memberFolder())
                                      .filePath(tr("%1_确认单_%2.pdf")
                                                    .arg(QString::fromStdString(form.id),
                                                         QDate::currentDate().toString(Qt::ISODate)));
        const QString path = QFileDialog::getSaveFileName(this, tr("保存确认单"), suggested,
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty()) saveConfirmationSheet(form, path);
    });
    connect(forms_, &FormsPanel::openForm, this, [this](const FormMapping &form) {
        FormFillPage::markTap();
        openFill(form);
    });
    auto *formsScroll = new QScrollArea;
    formsScroll->setObjectName(QStringLiteral("formsScroll"));
    formsScroll->setWidgetResizable(true);
    formsScroll->setFrameShape(QFrame::NoFrame);
    formsScroll->setFocusPolicy(Qt::NoFocus);  // its rows take the keyboard, not an unmarked stop before them
    formsScroll->setWidget(forms_);

    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("detailSplit"));
    split->setChildrenCollapsible(false);
    split->addWidget(upper);
    split->addWidget(formsScroll);
    // The records take the height a larger window adds; the forms keep what their rows need.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    formsScroll->setMinimumHeight(150);
    // The records start at 500 px. The forms start at their size hint clamped to 150–260: a hint
    // of 400 gives 260, and a hint of 90 gives 150.
    split->setSizes({500, std::clamp(forms_->sizeHint().height(), 150, 260)});
    v->addWidget(split, 1);

    // The history's keys on the screen itself (not on the screens pushed over it). Inside a record's
    // field the keys are taken before the field's own undo (see eventFilter).
    auto *undoAction = undo_->createUndoAction(body, tr("撤销"));
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto *redoAction = undo_->createRedoAction(body, tr("重做"));
    // Redo takes the platform's standard key and also Ctrl+Shift+Z, so both common redo keys work
    // on every platform.
    redoAction->setShortcuts({QKeySequence::Redo, QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    redoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    body->addAction(undoAction);
    body->addAction(redoAction);
    // The filter sees every event in the application. The destructor removes it first.
    qApp->installEventFilter(this);

    // Without a store the page is never told of changes on disk.
    if (store_) connect(store_, &AppStore::casesChanged, this, &MemberPage::storeChanged);
}

// Removing the filter first stops it from running while the editors it inspects are being torn
// down. Then any half-typed value is written.
MemberPage::~MemberPage() {
    // The application-wide watches end before the widgets they look at go.
    qApp->removeEventFilter(this);
    // What is being typed is written before the screen goes.
    profileEditor_->commitPending();
    applicationEditor_->commitPending();
}

void MemberPage::commitEdits() {
    profileEditor_->commitPending();
    applicationEditor_->commitPending();
}

// Committing first turns what is being typed into its own step. Undo then reverts that typing, not
// the step before it; redo commits for the same reason.
void MemberPage::undo() {
    commitEdits();
    undo_->undo();
}

void MemberPage::redo() {
    commitEdits();
    undo_->redo();
}

namespace {

enum class HistoryKey { none, undo, redo };

// Recognises the platform's undo and redo keys, plus an explicit Ctrl+Shift+Z for redo. Any other
// key gives `none`.
HistoryKey historyKey(const QKeyEvent *key) {
    if (key->matches(QKeySequence::Undo)) return HistoryKey::undo;
    if (key->matches(QKeySequence::Redo)) return HistoryKey::redo;
    const QKeyCombination combination = key->keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) return HistoryKey::redo;
    return HistoryKey::none;
}

} // namespace

// Ctrl+Z / Ctrl+Shift+Z in a record's field: the field's own undo would revert its text alone and
// leave the screen's history behind it. The keys are claimed before the field sees them; what is
// typed is committed as a step and the step is undone, once the field's key event is over (undoing
// rebuilds the editor and with it the field).
bool MemberPage::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // An editor's rows built anew: they keep the readable width too.
    if (type == QEvent::ChildAdded && (watched == profileEditor_->viewport() || watched == applicationEditor_->viewport())) {
        if (auto *content = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            content->setMaximumWidth(maxRecordsWidth);
        return QWidget::eventFilter(watched, event);
    }
    // Only shortcut overrides and key presses can carry the history keys. Everything else passes
    // through untouched.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only widgets inside one of the two editors count, and only while the body is shown. Pushed
    // screens keep their own undo keys.
    if (!widget || !body_->isVisible() || !(profileEditor_->isAncestorOf(widget) || applicationEditor_->isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    const HistoryKey key = historyKey(static_cast<QKeyEvent *>(event));
    if (key == HistoryKey::none) return QWidget::eventFilter(watched, event);
    // Accepting the override stops the body's undo and redo actions from firing as shortcuts, so
    // the key arrives here once as a `KeyPress`. Returning true keeps it from the field in both
    // phases.
    event->accept();
    if (type == QEvent::KeyPress)
        QMetaObject::invokeMethod(this, [this, key] { key == HistoryKey::undo ? undo() : redo(); }, Qt::QueuedConnection);
    return true;
}

// Focus goes to a pushed screen when one is on top. Otherwise it goes to the segment button of the
// current tab, found by its "segmentN" object name.
void MemberPage::takeFocus() {
    if (pushed_->currentWidget() != body_) {
        pushed_->currentWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (auto *first = tabs_->findChild<QToolButton *>(QStringLiteral("segment%1").arg(tab_ == Tab::application ? 1 : 0)))
        first->setFocus(Qt::OtherFocusReason);
}

// Remembers the focused widget only if it lies inside this page. Its object name is kept too, so
// `closePushed` can find a rebuilt widget of the same name. Escape and Back on the pushed screen
// both run `back`.
void MemberPage::push(QWidget *screen, const std::function<void()> &back) {
    focusBeforePush_ = QApplication::focusWidget();
    if (focusBeforePush_ && !isAncestorOf(focusBeforePush_)) focusBeforePush_ = nullptr;
    focusBeforePushName_ = focusBeforePush_ ? focusBeforePush_->objectName() : QString();
    messageBar_->hide();  // a note of the screen below is no news on the new one
    pushed_->addWidget(screen);
    pushed_->setCurrentWidget(screen);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        auto *leave = new QAction(screen);
        leave->setShortcut(keys);
        leave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(leave, &QAction::triggered, this, back);
        screen->addAction(leave);
    }
    // A hidden page leaves focus alone, so pushing while the page is hidden does not take focus.
    if (isVisible()) screen->setFocus(Qt::OtherFocusReason);
}

// Only the first conflict copy is merged. Any others stay listed in the bar after the store
// reports the change. The sheet deletes itself on close, and the caller opens it.
ConflictMergeSheet *MemberPage::openConflictMerge() {
    if (!store_) return nullptr;
    const auto copies = store_->memberConflicts(binding_.caseFolder(), binding_.memberFolder());
    if (copies.empty()) return nullptr;
    auto *sheet = new ConflictMergeSheet(store_, copies.front(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ConflictMergeSheet::resolved, this, [this] {
        showMessage(tr("已合并冲突副本；副本已移到废纸篓。"), false);
    });
    return sheet;
}

// Without a store the list is empty, so the bar is hidden.
void MemberPage::showConflicts() {
    const auto copies = store_ ? store_->memberConflicts(binding_.caseFolder(), binding_.memberFolder())
                               : std::vector<ConflictCopy>{};
    conflictBar_->setVisible(!copies.empty());
    if (copies.empty()) return;
    QStringList names;
    for (const ConflictCopy &c : copies) names << QFileInfo(c.path).fileName();
    conflictText_->setText(tr("有冲突：另一台电脑的修改保存为冲突副本（%1），尚未合并。")
                               .arg(names.join(QCoreApplication::translate("MemberPage", "、"))));
}

// When `applyImport` refuses, the sheet is told the same reason that `applyImport` left in
// `importProblem_`.
ProfileImportSheet *MemberPage::openImport() {
    auto *sheet = new ProfileImportSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ProfileImportSheet::imported, this, [this, sheet](const ImportDelivery &delivery) {
        if (!applyImport(delivery)) sheet->refuse(importProblem_);
    });
    return sheet;
}

// Keeps the reason for callers, such as the import sheet and the fill page, and shows it as a
// warning.
void MemberPage::refuseImport(const QString &text) {
    importProblem_ = text;
    showMessage(text, true);
}

// Holds the member-folder lock for the whole call. The steps run in order: translate a filled
// form's answers into the member's words, merge, confirm identity changes, merge the form's
// values, snapshot the history, then write the records and values in one `replaceRecords` call.
// Every refusal returns false before anything is written, with the reason in `importProblem_`.
bool MemberPage::applyImport(const ImportDelivery &delivery) {
    const QString folder = binding_.memberFolder();
    const MemberLock lock(folder);
    importProblem_.clear();
    if (!lock.locked()) {
        refuseImport(tr("未导入：") + lock.problem());
        return false;
    }
    const ClientProfile before = binding_.profile();
    ClientProfile profile = before;
    VisaApplication application = binding_.application();
    // A filled form is read back in the member's own words (its options, its rows).
    ImportedRecords imported = delivery.records;
    // A form id that is not in the catalog leaves the records as delivered.
    if (!delivery.formId.empty())
        if (const FormMapping *form = catalogForm(delivery.formId))
            imported = inMembersWords(imported, before, application, optionsByConcept(*form, SchemaCache::lookup(form->id)));
    mergeImported(profile, application, imported);
    const auto changes = identityChanges(before, profile);
    if (!changes.empty()) {
        const QString list = QString::fromStdString(describeIdentityChangesInWords(changes));
        // When `confirmIdentity_` is set, it answers instead of the dialog.
        const bool go = confirmIdentity_ ? confirmIdentity_(list) : askIdentity(this, list);
        if (!go) {
            refuseImport(tr("未导入：导入的资料与成员的身份不符（%1）。").arg(list));
            return false;
        }
    }
    // The form's own answers join the records: all of them are written, or none.
    std::vector<std::pair<QString, QByteArray>> more;
    if (!delivery.formId.empty()) {
        const FormValuesMerge values = mergedFormValues(delivery.formId, folder, delivery.formValues);
        if (!values.problem.empty()) {
            refuseImport(tr("未导入：") + QString::fromStdString(values.problem));
            return false;
        }
        // Values are encoded only when at least one was taken. No text means no form-values file
        // is added to the write.
        const auto text = values.taken > 0 ? encodeFormValues(values.values) : std::nullopt;
        if (text) more.emplace_back(formValuesPath(folder, delivery.formId), QByteArray::fromStdString(*text));
    }
    // The snapshot must succeed before any record changes. A history folder that is a symbolic
    // link gets a fixed reason instead of the last write problem.
    if (!keepRecordsBeforeChange(folder)) {
        refuseImport(tr("未导入：无法先保存成员的现有资料（.history）：%1。")
                         .arg(QFileInfo(recordHistoryFolder(folder)).isSymLink() ? kHistoryNotOwn : lastWriteProblem()));
        return false;
    }
    // The records are re-read right before writing, so the undo steps compare against what the
    // binding held at that moment.
    const ClientProfile beforeProfile = binding_.profile();
    const VisaApplication beforeApplication = binding_.application();
    const QString problem = binding_.replaceRecords(profile, application, more);
    if (problem.isEmpty() && !undoing_) {
        // Profile and application get separate undo steps, so an import that changed both takes
        // two undos to reverse.
        if (beforeProfile != profile)
            undo_->push(new RecordChange<ClientProfile>(beforeProfile, profile, [this](const ClientProfile &p) {
                undoing_ = true;
                setProfile(p);
                undoing_ = false;
            }));
        if (beforeApplication != application)
            undo_->push(new RecordChange<VisaApplication>(beforeApplication, application, [this](const VisaApplication &a) {
                undoing_ = true;
                setApplication(a);
                undoing_ = false;
            }));
    }
    // Editing ends and both editors are rebuilt even after a failed write. They then show the
    // unchanged records.
    setEditing(false);
    profileEditor_->rebuild();
    applicationEditor_->rebuild();
    if (problem.isEmpty()) showMessage(tr("已导入资料。"), false);
    else refuseImport(tr("未导入：无法写入成员资料（%1），资料保持原样。").arg(problem));
    return problem.isEmpty();
}

QuestionnaireReviewPage *MemberPage::openQuestionnaire() {
    auto *review = new QuestionnaireReviewPage(binding_.memberFolder());
    // Escape or Back emits the page's own `backRequested`, so every way out reaches `closePushed`.
    push(review, [review] { emit review->backRequested(); });
    connect(review, &QuestionnaireReviewPage::backRequested, this, [this, review] { closePushed(review); });
    emit questionnaireRequested();
    return review;
}

FormFillPage *MemberPage::openFill(const FormMapping &form) {
    // The fill page starts from the records as they are now. An import from it goes through
    // `applyImport`: on success the page receives the new records, and on failure it receives the
    // reason.
    auto *sheet = new FormFillPage(form, binding_.profile(), binding_.application(), binding_.memberFolder());
    push(sheet, [sheet] { emit sheet->backRequested(); });
    connect(sheet, &FormFillPage::backRequested, this, [this, sheet] {
        forms_->setApplication(binding_.application());  // the list shows the new versions
        closePushed(sheet);
    });
    connect(sheet, &FormFillPage::importShared, this, [this, sheet](const ImportDelivery &delivery) {
        if (applyImport(delivery)) sheet->recordsChanged(binding_.profile(), binding_.application());
        else sheet->importRefused(importProblem_);
    });
    emit fillRequested(form);
    return sheet;
}

// Returns null unless a fill page is the screen on top.
FormFillPage *MemberPage::fillView() const { return qobject_cast<FormFillPage *>(pushed_->currentWidget()); }

void MemberPage::closePushed(QWidget *screen) {
    // Whether the screen held focus must be read before it is removed.
    const bool hadFocus = screen->isAncestorOf(QApplication::focusWidget());
    messageBar_->hide();  // what the pushed screen caused was said there
    pushed_->setCurrentIndex(0);
    pushed_->removeWidget(screen);
    // `deleteLater`, because this runs from the screen's own `backRequested` signal.
    screen->deleteLater();
    if (hadFocus) {
        // The widget that pushed the screen, or the one that took its place (a form's row is made
        // anew when the list shows a new version).
        QList<QWidget *> candidates{focusBeforePush_.data()};
        if (!focusBeforePushName_.isEmpty()) candidates << body_->findChildren<QWidget *>(focusBeforePushName_);
        QWidget *back = nullptr;
        for (QWidget *w : candidates)
            if (w && !back && w->isVisibleTo(body_)) back = w;
        if (back) back->setFocus(Qt::OtherFocusReason);
        else takeFocus();
    }
}

QuestionnaireReviewPage *MemberPage::questionnaireView() const {
    return qobject_cast<QuestionnaireReviewPage *>(pushed_->currentWidget());
}

void MemberPage::setTab(Tab tab) {
    tab_ = tab;
    tabs_->setCurrentIndex(tab == Tab::application ? 1 : 0);
    stack_->setCurrentWidget(tab == Tab::application ? applicationEditor_ : profileEditor_);
    // Each time the application tab is shown, the stored application is normalised.
    if (tab == Tab::application) normaliseApplication();
}

void MemberPage::setEditing(bool editing) {
    editing_ = editing;
    editButton_->setIcon(Icons::tinted(editing ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("square.and.pencil"),
                                       editing ? Icons::successGreen() : Icons::accent()));
    editButton_->setToolTip(editing ? tr("完成编辑（回到只读预览）") : tr("编辑"));
    profileEditor_->setEditing(editing);
    applicationEditor_->setEditing(editing);
}

// Returns an empty string while the bar is hidden, so a dismissed message reads as none.
QString MemberPage::message() const { return messageBar_->isVisible() ? messageText_->text() : QString(); }

void MemberPage::showMessage(const QString &text, bool warning, const QString &openPath) {
    messageText_->setText(text);
    QPalette p = messageText_->palette();
    // A non-warning message takes the page's text colour, which also resets red left by an earlier
    // warning.
    p.setColor(QPalette::WindowText, warning ? Icons::errorRed() : palette().color(QPalette::WindowText));
    messageText_->setPalette(p);
    messagePath_ = openPath;
    messageAction_->setVisible(!openPath.isEmpty());
    messageBar_->show();
}

void MemberPage::saveConfirmationSheet(const FormMapping &form, const QString &path) {
    showMessage(tr("正在生成确认单…"), false);
    // The worker captures copies of the records and the folder, so it never touches `binding_` off
    // the main thread. A problem reading the form's values becomes the sheet's problem.
    runInBackground(
        this,
        [form, profile = binding_.profile(), application = binding_.application(), folder = binding_.memberFolder()] {
            const FormValuesRead own = readFormValues(folder, form.id);
            if (!own.problem.empty()) {
                ConfirmationSheet failed;
                failed.problem = own.problem;
                return failed;
            }
            return confirmationSheet(form, profile, application, own.values);
        },
        [this, path](const ConfirmationSheet &sheet) {
            // Printed here: fonts and painting belong to the application's own thread.
            const QString problem = !sheet.problem.empty() ? QString::fromStdString(sheet.problem)
                                                           : writeConfirmationPdf(sheet, path);
            if (problem.isEmpty())
                showMessage(tr("确认单已保存：%1").arg(QFileInfo(path).fileName()), false, path);
            else
                showMessage(tr("未能生成确认单：") + problem, true);
            // On failure the path sent with the signal is empty and the problem is filled; on
            // success the opposite.
            emit confirmationSheetSaved(problem.isEmpty() ? path : QString(), problem);
        });
}

bool MemberPage::setProfile(const ClientProfile &profile) {
    const ClientProfile before = binding_.profile();
    // Equal records count as written, with no write and no undo step.
    if (before == profile) return true;
    const bool written = binding_.setProfile(profile);
    // A failed write pushes no step. The undo lambda writes through `binding_` directly, so
    // reapplying never pushes, and it rebuilds the editor after lowering the flag.
    if (written && !undoing_)
        undo_->push(new RecordChange<ClientProfile>(before, profile, [this](const ClientProfile &p) {
            undoing_ = true;
            binding_.setProfile(p);
            undoing_ = false;
            profileEditor_->rebuild();
        }));
    return written;
}

bool MemberPage::setApplication(const VisaApplication &application) {
    const VisaApplication before = binding_.application();
    if (before == application) return true;
    const bool written = binding_.setApplication(application);
    if (written && !undoing_)
        undo_->push(new RecordChange<VisaApplication>(before, application, [this](const VisaApplication &a) {
            undoing_ = true;
            binding_.setApplication(a);
            undoing_ = false;
            applicationEditor_->rebuild();
        }));
    // A failed application write is reported here in the message bar, as well as through the
    // return value.
    if (!written)
        showMessage(tr("无法保存申请信息：成员文件夹不可写（只读或磁盘已满）。"), true);
    return written;
}

void MemberPage::storeChanged() {
    // The records may have changed on disk (another window, the command line, an import): show them,
    // but never under the row being typed in. Read-only editors are simply built again.
    for (RecordEditor *editor : {profileEditor_, applicationEditor_}) {
        if (editor->editing())
            editor->refresh();
        else
            editor->scheduleRebuild();
    }
    // The forms list depends on the application, so it is rebuilt. The conflict bar is re-read in
    // case copies appeared or were resolved.
    forms_->setApplication(binding_.application());
    showConflicts();
}

void MemberPage::normaliseApplication() {
    const VisaApplication stored = binding_.application();
    // Writes only when normalising against the work-location list actually changes something.
    const VisaApplication normal = normalisedApplication(stored, workLocationList());
    if (normal != stored) binding_.setApplication(normal);  // not an edit of the user's: no undo step
}

