/*
 * Opens a modal sheet that reads the member's current file and one conflict copy, proposes a
 * field-by-field merge, and lets the user pick each field's value before saving. The constructor
 * does all the reading once. `readConflictFiles` fills `seen_` and `problem_`, and `proposeMerge`
 * runs only when both files were read and the file name has a mergeable kind. A problem from any
 * stage ends up in `problem_`, is shown in the error label, and leaves the save button disabled
 * because no merge exists. `resolve()` later builds the text from the model's merge and choices,
 * then hands it to the store together with the `seen_` captured at construction.
 */
#include "Views/Member/ConflictMergeSheet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Model/AppStore.h"
#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"
#include "Views/Member/ConflictMergeModel.h"

using namespace Typography;

namespace {

// A missing (invalid) time shows as a dash instead of an empty string, so every "modified" label
// in the file lines is followed by something.
QString timeText(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("—"); }

}  // namespace

ConflictMergeSheet::ConflictMergeSheet(AppStore *store, const ConflictCopy &copy, QWidget *parent)
    : QDialog(parent), store_(store), copy_(copy) {
    setObjectName(QStringLiteral("conflictMergeSheet"));
    setWindowTitle(QCoreApplication::translate("ConflictMergeSheet", "合并冲突副本"));
    setModal(true);
    setWindowModality(Qt::WindowModal);
    resize(860, 560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(12);
    auto *heading =
        label(QCoreApplication::translate("ConflictMergeSheet", "合并 %1 的冲突副本").arg(copy.originalName),
              Style::headline);
    heading->setObjectName(QStringLiteral("sheetHeading"));
    v->addWidget(heading);

    const QString copyName = QFileInfo(copy.path).fileName();
    // `readConflictFiles` reports failure by filling `problem_`. From here on, an empty `problem_`
    // means both files were read.
    seen_ = readConflictFiles(copy, problem_);
    std::optional<ConflictMerge> merge;
    bool copyIsNewer = false;
    if (problem_.isEmpty()) {
        // The copy counts as newer when the current file has no valid time, or when the copy's
        // time is strictly later. Equal times favour the current file: 10:00 against 10:05 gives
        // true, while 10:00 against 10:00 gives false.
        copyIsNewer = !seen_.currentModified.isValid() || seen_.copyModified > seen_.currentModified;
        const auto kind = mergedFileKind(copy.originalName);
        // A file kind that cannot be merged gets its own message. In that case `merge` stays
        // empty, so the table has no rows and saving stays disabled.
        if (!kind) {
            problem_ =
                QCoreApplication::translate("ConflictMergeSheet", "%1 不是可以逐项合并的文件").arg(copy.originalName);
        } else {
            // `proposeMerge`'s problem replaces the still-empty `problem_`, and its merge is taken
            // as it comes. The same `copyIsNewer` flag feeds the note below, so the note names the
            // side the proposal actually favours.
            ConflictMergeRead read = proposeMerge(*kind, seen_.current.toStdString(), seen_.copy.toStdString(), copyIsNewer);
            problem_ = read.problem;
            merge = std::move(read.merge);
        }
    }

    auto *files = label(QCoreApplication::translate("ConflictMergeSheet",
                                                    "当前文件：%1 · 修改于 %2\n冲突副本：%3 · 修改于 %4 · 来自 %5")
                            .arg(copy.originalName, timeText(seen_.currentModified), copyName,
                                 timeText(seen_.copyModified), conflictOrigin(copy)),
                        Style::callout);
    files->setObjectName(QStringLiteral("conflictFiles"));
    files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(files);
    auto *note =
        label(QStringLiteral("两台电脑分开时都改了这份资料。“合并后”一栏是按导入规则给出的提议：较新的一份（%1）"
                             "写了的内容优先，它留空的项保留另一份。点击左右任一格即选用该值，点击“合并后”回到提议。")
                  .arg(copyIsNewer ? QCoreApplication::translate("ConflictMergeSheet", "冲突副本")
                                   : QCoreApplication::translate("ConflictMergeSheet", "当前文件")),
              Style::caption, Tone::secondary);
    note->setWordWrap(true);
    v->addWidget(note);

    model_ = new ConflictMergeModel(this);
    // Without a merge the model is never given data, so the table stays empty.
    if (merge)
        model_->setMerge(
            *merge,
            QCoreApplication::translate("ConflictMergeSheet", "当前文件 · %1").arg(timeText(seen_.currentModified)),
            QCoreApplication::translate("ConflictMergeSheet", "冲突副本 · %1").arg(timeText(seen_.copyModified)));
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("conflictFields"));
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);  // a click chooses; no cell is "current"
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(ConflictMergeModel::fieldColumn, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A click picks a value only when `choiceOfColumn` maps that column to a choice. A click on
    // any column it doesn't map, such as the field name, changes nothing.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (auto choice = ConflictMergeModel::choiceOfColumn(index.column())) model_->setChoice(index.row(), *choice);
    });
    v->addWidget(table_, 1);
    // When the merge has no differing fields, a note explains that saving only retires the copy.
    // The save button stays enabled, so the copy can still be resolved.
    if (merge && merge->fields.empty()) {
        auto *same =
            label(QCoreApplication::translate("ConflictMergeSheet", "两份内容相同：保存后冲突副本移到废纸篓。"),
                  Style::callout, Tone::secondary);
        v->addWidget(same);
    }

    error_ = label(QString(), Style::callout);
    error_->setObjectName(QStringLiteral("errorText"));
    error_->setWordWrap(true);
    QPalette p = error_->palette();
    p.setColor(QPalette::WindowText, Icons::errorRed());
    error_->setPalette(p);
    // The label is shown only when some stage above failed. `fail()` shows it later for a failure
    // during saving.
    error_->setVisible(!problem_.isEmpty());
    error_->setText(problem_);
    v->addWidget(error_);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QCoreApplication::translate("ConflictMergeSheet", "取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ok_ = new QPushButton(QCoreApplication::translate("ConflictMergeSheet", "合并并保存"));
    ok_->setObjectName(QStringLiteral("resolveButton"));
    ok_->setDefault(true);
    // Saving needs a proposed merge. `resolve()` checks this same enabled state first, so calling
    // it in code cannot save without one.
    ok_->setEnabled(merge.has_value());
    connect(ok_, &QPushButton::clicked, this, &ConflictMergeSheet::resolve);
    row->addWidget(cancel);
    row->addWidget(ok_);
    v->addLayout(row);
}

// `fail` overwrites `problem_` as well as the label, so `problem()` always reports the latest
// failure. It also shows the label even if it was hidden at construction.
void ConflictMergeSheet::fail(const QString &text) {
    problem_ = text;
    error_->setText(text);
    error_->show();
}

// `resolve` runs its steps in order: the enabled check, the store still existing (the `QPointer`
// turns null once the store is destroyed), the merged text, then the store's write. Any failure
// keeps the sheet open with its reason and returns false. On success it emits `resolved()` before
// `accept()` closes the sheet.
bool ConflictMergeSheet::resolve() {
    if (!ok_->isEnabled()) return false;
    if (!store_) {
        fail(QCoreApplication::translate("ConflictMergeSheet", "档案已关闭"));
        return false;
    }
    QString why;
    // `mergedText` returns no value when the chosen fields can't be written out, and it puts the
    // reason in `why`.
    const auto text = mergedText(model_->merge(), model_->choices(), why);
    if (!text) {
        fail(why);
        return false;
    }
    // `seen_` is the file state as read when the sheet opened. The store receives it alongside the
    // merged bytes, and any non-empty string it returns counts as a refusal.
    if (const QString problem = store_->resolveConflict(copy_, seen_, QByteArray::fromStdString(*text)); !problem.isEmpty()) {
        fail(QCoreApplication::translate("ConflictMergeSheet", "未保存：") + problem);
        return false;
    }
    // `problem_` is cleared before `resolved()` is emitted, so anything reacting to the signal
    // reads an empty `problem()`.
    problem_.clear();
    emit resolved();
    accept();
    return true;
}
