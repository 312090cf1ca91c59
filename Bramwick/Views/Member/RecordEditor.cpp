/*
 * Shows a record's fields as a scrolling list of labelled rows, grouped under section headers,
 * either as read-only text or as input widgets. Each rebuild calls `sections_` again, discards the
 * old widgets and makes one `Row` per field, so rows that depend on an answer appear or go. Typing
 * stores the text as pending in its `Row` through `typed`, which restarts a single-shot pause
 * timer. The timer, leaving a field or a finished choice calls `commit`, which checks dates and
 * writes through the row's `write`, announcing success or failure by signal. `refresh` brings
 * stored values in without overwriting text being typed, and a pinned label repeats the title of
 * the section scrolled past.
 */
#include "Views/Member/RecordEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Model/DateText.h"
#include "Views/Common/Icons.h"
#include "Views/Common/SectionHeader.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// How long typing must pause before the pending text is written; each keystroke restarts the
// single-shot timer, so a steady typist writes nothing until the pause.
constexpr int kPauseMs = 400;
// Lists longer than this take typing, which filters them.
constexpr size_t kTypedListAbove = 8;

// Runs `left` when the watched widget loses the focus.
class LeaveWatcher : public QObject {
public:
    // The watcher is parented to the object it watches, so it goes when that widget is deleted.
    LeaveWatcher(std::function<void()> left, QObject *parent) : QObject(parent), left_(std::move(left)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The event is not consumed: the base call returns false, so the widget still handles its
        // own focus loss.
        if (event->type() == QEvent::FocusOut) left_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> left_;
};

// `monthOnly` picks which of the two date checks applies, matching the row's date or month kind.
bool validDate(const QString &text, bool monthOnly) { return monthOnly ? isMonthText(text) : isWholeDateText(text); }

} // namespace

RecordEditor::RecordEditor(Sections sections, QWidget *parent) : QScrollArea(parent), sections_(std::move(sections)) {
    setObjectName(QStringLiteral("recordEditor"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    // A pause in typing writes every pending row at once.
    connect(pause_, &QTimer::timeout, this, &RecordEditor::commitPending);
    // Above the rows, in a margin of the scroll area kept for it while it shows: it never covers one.
    pinned_ = label(QString(), Style::subheadline, Tone::secondary, QFont::Bold, this);
    pinned_->setObjectName(QStringLiteral("pinnedHeader"));
    pinned_->setAutoFillBackground(true);
    QPalette p = pinned_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    pinned_->setPalette(p);
    pinned_->setContentsMargins(16, 5, 16, 5);
    pinned_->hide();
    // Every scroll step re-chooses the pinned title.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RecordEditor::updatePinnedHeader);
    rebuild();
}

RecordEditor::~RecordEditor() {
    commitPending();
    // The rows go while this editor is whole: a field losing the focus as it goes is no edit.
    building_ = true;
    // If there is no content widget, `takeWidget` gives null and the delete does nothing.
    delete takeWidget();
}

// The new interval applies from the next keystroke; a pause already running keeps its old length.
void RecordEditor::setTypingPause(int milliseconds) { pause_->setInterval(milliseconds); }

// The widgets of a row may be in the middle of their own signal: rebuild once control returns.
void RecordEditor::scheduleRebuild() { QMetaObject::invokeMethod(this, &RecordEditor::rebuild, Qt::QueuedConnection); }

// Half the row minus 6, with a floor of 140: a 600 px row gives 294, a 200 px row gives 94 and is
// raised to 140; a row not yet laid out (0 or less) gives 230.
int RecordEditor::labelWidthFor(int rowWidth) {
    if (rowWidth <= 0) return 230;
    return std::max(rowWidth / 2 - 6, 140);
}

// Pending text is written before the widgets are swapped between labels and inputs, so nothing
// typed is lost when the mode changes.
void RecordEditor::setEditing(bool editing) {
    if (editing == editing_) return;
    commitPending();
    editing_ = editing;
    rebuild();
}

void RecordEditor::rebuild() {
    // The `Row` objects holding pending text are cleared below, so their text is written first.
    commitPending();
    // While set, `typed`, `choose` and `finish` ignore signals: new widgets being filled and old
    // ones losing the focus as they are deleted produce no edits.
    building_ = true;
    // The new content starts at the top; the old position is put back once it is in place.
    const int scroll = verticalScrollBar()->value();
    // The row being worked in keeps the focus across the rebuild, so Tab goes on from it.
    QWidget *focused = QApplication::focusWidget();
    // Records which row holds the focus by its section title and label, since the widget itself is
    // about to be deleted.
    for (const Row &row : rows_)
        if (row.value && focused && (row.value == focused || row.value->isAncestorOf(focused))) {
            focusSection_ = row.section;
            focusLabel_ = row.spec.label;
        }
    rows_.clear();
    headers_.clear();
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("editorContent"));
    content_->installEventFilter(this);
    auto *v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(4);
    // The sections are asked for anew each time, so the rows follow the record's current answers.
    const auto sections = sections_();
    // Rows are kept in one vector first so that their addresses stay put while widgets refer to them.
    size_t total = 0;
    for (const auto &s : sections) total += s.rows.size();
    // `makeValue` derives each row's index from its address within `rows_`, which needs storage
    // that does not move while rows are added.
    rows_.reserve(total);
    std::vector<QWidget *> tabOrder;
    for (size_t sectionIndex = 0; sectionIndex < sections.size(); ++sectionIndex) {
        const EditorSection &section = sections[sectionIndex];
        QToolButton *remove = nullptr;
        // Remove buttons exist only while editing and only for sections that supply a remove
        // action.
        if (editing_ && section.remove) {
            remove = new QToolButton;
            remove->setObjectName(QStringLiteral("removeEntry"));
            remove->setAutoRaise(true);
            remove->setIcon(Icons::tinted(QStringLiteral("minus.circle"), QColor(Qt::red)));
            remove->setText(QCoreApplication::translate("RecordEditor", "删除"));
            remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            remove->setToolTip(QCoreApplication::translate("RecordEditor", "删除这一条 ") + section.title);
            auto action = section.remove;
            // Pending edits are written before the entry is removed; the rebuild is queued because
            // the clicked button belongs to the content it would delete.
            connect(remove, &QToolButton::clicked, this, [this, action] {
                commitPending();
                action();
                scheduleRebuild();
            });
        }
        QWidget *header = sectionHeader(section.title, remove);
        headers_.emplace_back(header, section.title);
        v->addWidget(header);
        // The remove button comes before its section's rows in the Tab order.
        if (remove) tabOrder.push_back(remove);
        if (!section.note.isEmpty()) {
            auto *note = label(section.note, Style::caption, Tone::secondary);
            note->setObjectName(QStringLiteral("sectionNote"));
            note->setStyleSheet(QStringLiteral("color: #b26a00;"));
            note->setContentsMargins(16, 0, 16, 0);
            note->setWordWrap(true);
            v->addWidget(note);
        }
        for (const EditorRow &spec : section.rows) {
            rows_.push_back(Row{spec, nullptr, nullptr, QString(), false});
            Row &row = rows_.back();
            // Section titles serve as keys for focus restoring and lookups; with two sections of
            // the same title, the first one found wins.
            row.section = section.title;
            auto *line = new QWidget;
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(16, 2, 16, 2);
            h->setSpacing(12);
            row.label = label(spec.label, Style::body, editing_ ? Tone::primary : Tone::secondary);
            row.label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            row.label->setWordWrap(true);
            h->addWidget(row.label, 0, Qt::AlignTop);
            row.value = makeValue(row);
            h->addWidget(row.value, 1);
            v->addWidget(line);
            // Only input widgets join the Tab chain; read-only labels take no focus.
            if (editing_) tabOrder.push_back(row.value);
        }
        if (editing_ && section.add) {
            auto *add = new QToolButton;
            add->setObjectName(QStringLiteral("addEntry"));
            add->setAutoRaise(true);
            add->setIcon(Icons::tinted(QStringLiteral("plus"), Icons::accent()));
            add->setText(section.addLabel);
            add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            auto action = section.add;
            connect(add, &QToolButton::clicked, this, [this, action, sectionIndex] {
                commitPending();
                action();
                // The new entry's first row takes the focus.
                focusSection_.clear();
                // The request targets the section at the next index of the rebuilt list: adding
                // under section 2 focuses the first row of section 3.
                focusNewSection_ = int(sectionIndex) + 1;
                scheduleRebuild();
            });
            tabOrder.push_back(add);
            auto *wrap = new QHBoxLayout;
            wrap->setContentsMargins(16, 0, 16, 4);
            wrap->addWidget(add);
            wrap->addStretch(1);
            v->addLayout(wrap);
        }
    }
    // The stretch keeps the rows at the top when they are shorter than the view.
    v->addStretch(1);
    // Setting the new content deletes the previous content widget along with every old row widget.
    setWidget(content_);
    // Chains neighbouring widgets pairwise: [remove, a, b, add] gives remove→a, a→b, b→add.
    for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    applyLabelWidth();
    // The restored position is clamped by the scroll bar if the new content is shorter.
    verticalScrollBar()->setValue(scroll);
    // Cleared only after all widgets are in place, so focus set below behaves like normal use.
    building_ = false;
    updatePinnedHeader();
    restoreFocus(sections);
}

// A request to focus a new entry wins over the remembered row; both requests are cleared on each
// call, so they apply to one rebuild only.
void RecordEditor::restoreFocus(const std::vector<EditorSection> &sections) {
    QWidget *target = nullptr;
    if (focusNewSection_ >= 0 && size_t(focusNewSection_) < sections.size()) {
        const QString title = sections[size_t(focusNewSection_)].title;
        for (const Row &row : rows_)
            if (row.section == title && row.value) {
                target = row.value;
                break;
            }
    } else if (!focusSection_.isEmpty()) {
        for (const Row &row : rows_)
            if (row.section == focusSection_ && row.spec.label == focusLabel_ && row.value) {
                target = row.value;
                break;
            }
    }
    focusNewSection_ = -1;
    focusSection_.clear();
    focusLabel_.clear();
    // In read-only mode nothing takes the focus, though the requests are still dropped.
    if (!target || !editing_) return;
    target->setFocus(Qt::OtherFocusReason);
    // Scrolls just enough to keep the focused row at least 60 px from the view's top and bottom
    // edges.
    ensureWidgetVisible(target, 0, 60);
}

QWidget *RecordEditor::makeValue(Row &row) {
    // The row's position in `rows_`; lambdas keep this index rather than the reference and check
    // it against `rows_.size()`.
    const size_t index = size_t(&row - rows_.data());
    const QString text = row.spec.read ? row.spec.read() : QString();
    // `base` is the value last known to be stored; `commit`, `choose` and `showValue` compare
    // against it.
    row.base = text;
    using Kind = EditorRow::Kind;
    if (!editing_) {
        QString shown = text;
        // Toggles are stored as the text "true"; anything else reads as no.
        if (row.spec.kind == Kind::toggle)
            shown = text == QLatin1String("true") ? QCoreApplication::translate("RecordEditor", "是")
                                                  : QCoreApplication::translate("RecordEditor", "否");
        // An empty choice shows the row's unset text, unless that text is the dash shown anyway.
        if (row.spec.kind == Kind::picker && text.isEmpty() && row.spec.unsetText != QLatin1String("—"))
            shown = row.spec.unsetText;
        if (row.spec.kind == Kind::picker && row.spec.options)
            for (const auto &[code, optionLabel] : row.spec.options())
                if (code == text) {
                    shown = optionLabel;
                    break;
                }
        // An empty stored value shows a dash in the faintest tone.
        auto *l = label(shown.isEmpty() ? QStringLiteral("—") : shown, Style::body,
                        text.isEmpty() ? Tone::tertiary : Tone::primary);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    }
    switch (row.spec.kind) {
    // A switch is written at once, without waiting for the typing pause.
    case Kind::toggle: {
        auto *box = new QCheckBox;
        box->setChecked(text == QLatin1String("true"));
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
            typed(index, on ? QStringLiteral("true") : QStringLiteral("false"));
            commit(index);
            scheduleRebuild();  // rows that depend on the switch appear or go
        });
        return box;
    }
    case Kind::picker: {
        auto *box = new QComboBox;
        // The first item is the unset choice with an empty code, so choosing it writes an empty
        // value.
        box->addItem(row.spec.unsetText, QString());
        const auto options = row.spec.options ? row.spec.options() : std::vector<std::pair<QString, QString>>{};
        int current = 0;
        for (const auto &[code, optionLabel] : options) {
            box->addItem(optionLabel, code);
            if (code == text) current = box->count() - 1;
        }
        // For example, a stored "XYZ" matching no option is appended as an item with code "XYZ"
        // and selected.
        if (current == 0 && !text.isEmpty()) {  // a stored text that is none of the choices stays visible
            box->addItem(text, text);
            current = box->count() - 1;
        }
        box->setCurrentIndex(current);
        // The wheel scrolls the rows: it changes a choice only once the list has the focus.
        box->setFocusPolicy(Qt::StrongFocus);
        // This editor's event filter sends wheel turns over an unfocused list to the scroll bar.
        box->installEventFilter(this);
        // The choice at `i` is the row's value; rows that depend on it appear or go at once.
        auto choose = [this, index, box](int i) {
            if (building_ || i < 0 || index >= rows_.size()) return;
            const QString code = box->itemData(i).toString();
            // Re-choosing the stored value writes nothing and triggers no rebuild.
            if (code == rows_[index].base) return;
            typed(index, code);
            commit(index);
            scheduleRebuild();
        };
        // `activated` comes only from the user, not from `setCurrentIndex`, so filling the list
        // writes nothing.
        connect(box, &QComboBox::activated, this, choose);
        // More than 8 options (`kTypedListAbove`) makes the list editable so typing can filter it.
        if (options.size() > kTypedListAbove) {
            // Typing filters the list; leaving the field with the words of a choice takes it, any
            // other text shows the stored choice again.
            box->setEditable(true);
            // Typed text never becomes a new item; it must resolve to an existing choice.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->completer()->setFilterMode(Qt::MatchContains);
            box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            box->completer()->setCompletionMode(QCompleter::PopupCompletion);
            box->lineEdit()->setPlaceholderText(QCoreApplication::translate("RecordEditor", "输入以筛选"));
            auto finish = [this, index, box, choose] {
                if (building_ || index >= rows_.size()) return;  // the rows are going
                const QString typedText = box->currentText().trimmed();
                // `MatchFixedString` matches the whole text ignoring case; empty text resolves to
                // the unset choice at 0, clearing the value.
                int at = typedText.isEmpty() ? 0 : box->findText(typedText, Qt::MatchFixedString);
                if (at < 0) {  // words that only one choice holds ("citizen" for "公民 Citizen")
                    const QList<int> holding = [&] {
                        QList<int> found;
                        // Starts at 1 so the unset choice never counts as a match.
                        for (int i = 1; i < box->count(); ++i)
                            if (box->itemText(i).contains(typedText, Qt::CaseInsensitive)) found.append(i);
                        return found;
                    }();
                    // Two or more holders make the text ambiguous, so it resolves to nothing.
                    if (holding.size() == 1) at = holding.front();
                }
                if (at < 0) {
                    const int stored = box->findData(rows_[index].base);
                    // Unresolved text puts the stored choice back, or the unset choice if the
                    // stored value is not among the items.
                    box->setCurrentIndex(stored < 0 ? 0 : stored);
                    return;
                }
                box->setCurrentIndex(at);
                // `finish` can run twice for one entry, say on Return and again on focus loss; the
                // second `choose` sees the code equal to `base` and returns.
                choose(at);
            };
            connect(box->lineEdit(), &QLineEdit::returnPressed, this, finish);
            connect(box->completer(), qOverload<const QString &>(&QCompleter::activated), this, finish);
            // Leaving the field ends the typing, also while the filtered list is open (the line
            // edit then says nothing itself).
            auto *watcher = new LeaveWatcher(finish, box);
            box->installEventFilter(watcher);
            box->lineEdit()->installEventFilter(watcher);
        }
        return box;
    }
    case Kind::multiline: {
        auto *edit = new QPlainTextEdit;
        edit->setPlainText(text);
        // Tab moves on instead of inserting a tab character, keeping the row in the Tab chain.
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(72);
        // The filter writes this field when it loses the focus, since a plain text edit has no
        // finished signal.
        edit->installEventFilter(this);
        // Each change becomes pending; `showValue` blocks this signal when it sets text, so stored
        // values are not taken for typing.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, index, edit] { typed(index, edit->toPlainText()); });
        return edit;
    }
    // Every remaining kind, dates and months among them, is a single line field.
    default: {
        auto *edit = new QLineEdit(text);
        if (row.spec.kind == Kind::date) edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        if (row.spec.kind == Kind::month) edit->setPlaceholderText(QStringLiteral("YYYY-MM"));
        // `textEdited` fires only for user edits, not for `setText`, so refreshed values are not
        // pending.
        connect(edit, &QLineEdit::textEdited, this, [this, index](const QString &t) { typed(index, t); });
        // Return or losing the focus writes the field without waiting for the pause.
        connect(edit, &QLineEdit::editingFinished, this, [this, index] { commit(index); });
        return edit;
    }
    }
}

// Empty text always passes so a date can be cleared; only date and month rows are checked, after
// trimming surrounding spaces.
bool RecordEditor::acceptable(const Row &row, const QString &text) const {
    using Kind = EditorRow::Kind;
    if (text.isEmpty()) return true;
    if (row.spec.kind == Kind::date) return validDate(text.trimmed(), false);
    if (row.spec.kind == Kind::month) return validDate(text.trimmed(), true);
    return true;
}

void RecordEditor::typed(size_t index, const QString &text) {
    if (building_ || index >= rows_.size()) return;
    Row &row = rows_[index];
    row.pending = text;
    row.hasPending = true;
    // A bad date is still stored as pending, only marked on the widget with a red border and a
    // hint in its tooltip.
    const bool ok = acceptable(row, text);
    if (row.value) {
        row.value->setProperty("invalid", !ok);
        row.value->setStyleSheet(ok ? QString() : QStringLiteral("border: 1px solid #d93025; border-radius: 4px;"));
        row.value->setToolTip(
            ok ? QString()
            : row.spec.kind == EditorRow::Kind::month
                ? QCoreApplication::translate("RecordEditor", "请按 YYYY-MM 填写，例如 2019-09（未保存）")
                : QCoreApplication::translate("RecordEditor",
                                              "请按 YYYY-MM-DD 填写一个真实的日期，例如 2021-03-10（未保存）"));
    }
    // Each keystroke restarts the pause, so the write waits for the typing to stop.
    pause_->start();
}

void RecordEditor::commit(size_t index) {
    if (index >= rows_.size()) return;
    Row &row = rows_[index];
    if (!row.hasPending) return;
    QString text = row.pending;
    // Date and month text is trimmed here too, so what is written matches what `acceptable`
    // checked.
    if (row.spec.kind == EditorRow::Kind::date || row.spec.kind == EditorRow::Kind::month) text = text.trimmed();
    if (!acceptable(row, text)) return;  // stays marked on screen, the record keeps its value
    if (row.failed && row.failedText == text) return;  // already said; tried again once it changes
    // A row with no write action drops its pending text.
    if (!row.spec.write) {
        row.hasPending = false;
        return;
    }
    // Text equal to the stored value writes nothing and clears any earlier failure.
    if (row.spec.read && row.spec.read() == text) {
        row.hasPending = false;
        row.failed = false;
        row.base = text;
        return;
    }
    // The write may show the stored record at once (the store announces it): this row then holds
    // what it wrote, nothing typed.
    const QString before = row.base;
    row.hasPending = false;
    row.base = text;
    // Example: writing "2021-03-10" fails, so the row stays pending with `failedText` set; the
    // next pause reaches the check above and returns until the text changes.
    if (!row.spec.write(text)) {
        // The typed value stays pending: on screen, and written by the next try.
        row.hasPending = true;
        row.base = before;
        row.failed = true;
        row.failedText = text;
        emit writeFailed(row.spec.label);
        return;
    }
    row.failed = false;
    emit written();
}

// The timer stops first so it cannot fire again for rows just written; rows are written in their
// screen order.
void RecordEditor::commitPending() {
    pause_->stop();
    for (size_t i = 0; i < rows_.size(); ++i) commit(i);
}

// Puts the stored value into a row's widget unless the row is being typed in.
void RecordEditor::showValue(Row &row) {
    if (!row.value || !row.spec.read) return;
    const QString text = row.spec.read();
    // A list that takes no typing is not typed in: a value chosen elsewhere simply shows.
    auto *list = qobject_cast<QComboBox *>(row.value.data());
    // A row counts as typed in if it has pending text, or has the focus and takes typing; a
    // focused list that takes no typing still shows outside changes.
    const bool typedIn = row.hasPending || (row.value->hasFocus() && (!list || list->isEditable()));
    if (typedIn) {
        // Never under the typing hand; but the consultant hears that the value changed elsewhere
        // (not of a row whose write just failed: that has been said).
        if (text != row.base) {
            row.base = text;
            if (!row.failed) emit changedWhileTyping(row.spec.label);
        }
        return;
    }
    row.base = text;
    if (auto *edit = qobject_cast<QLineEdit *>(row.value.data())) {
        // `setText` sends no `textEdited`, so this creates no pending text.
        if (edit->text() != text) edit->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(row.value.data())) {
        if (plain->toPlainText() != text) {
            // Blocking keeps `textChanged` from calling `typed` with the stored text.
            const QSignalBlocker block(plain);
            plain->setPlainText(text);
        }
    } else if (auto *box = qobject_cast<QCheckBox *>(row.value.data())) {
        // Blocking keeps `toggled` from writing and rebuilding.
        const QSignalBlocker block(box);
        box->setChecked(text == QLatin1String("true"));
    } else if (auto *combo = qobject_cast<QComboBox *>(row.value.data())) {
        const int at = combo->findData(text);
        // A value that matches no item leaves the current choice as it is.
        if (at >= 0) combo->setCurrentIndex(at);
    } else if (auto *l = qobject_cast<QLabel *>(row.value.data())) {
        QString shown = text;
        if (row.spec.kind == EditorRow::Kind::toggle)
            shown = text == QLatin1String("true") ? QCoreApplication::translate("RecordEditor", "是")
                                                  : QCoreApplication::translate("RecordEditor", "否");
        if (row.spec.kind == EditorRow::Kind::picker && row.spec.options)
            for (const auto &[code, optionLabel] : row.spec.options())
                if (code == text) shown = optionLabel;
        // An empty choice shows the unset text even when it is the dash, which the next line turns
        // into the dash.
        if (row.spec.kind == EditorRow::Kind::picker && text.isEmpty()) shown = row.spec.unsetText;
        l->setText(shown.isEmpty() || shown == QLatin1String("—") ? QStringLiteral("—") : shown);
        setTone(l, text.isEmpty() ? Tone::tertiary : Tone::primary);
    }
}

// Updates values in place without rebuilding; rows that should appear or go need `rebuild`.
void RecordEditor::refresh() {
    for (Row &row : rows_) showValue(row);
}

// Returns the first row with this label in any section, or null; in read-only mode the widget is
// the label showing the value.
QWidget *RecordEditor::valueWidget(const QString &label) const {
    for (const Row &row : rows_)
        if (row.spec.label == label) return row.value;
    return nullptr;
}

void RecordEditor::showSection(const QString &title) {
    for (const auto &[header, text] : headers_)
        if (header && text == title) {
            // Laying out the content first gives the header its current position before scrolling
            // to it.
            content_->adjustSize();
            // The header lands at the top of the view; a title matching no header scrolls nowhere.
            verticalScrollBar()->setValue(header->y());
            return;
        }
}

QWidget *RecordEditor::valueWidget(const QString &section, const QString &label) const {
    for (const Row &row : rows_)
        if (row.section == section && row.spec.label == label) return row.value;
    return nullptr;
}

bool RecordEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        const int width = content_->width();
        // Label widths are reapplied only when the width actually changes.
        if (width != rowWidth_) {
            rowWidth_ = width;
            applyLabelWidth();
        }
        updatePinnedHeader();  // as wide as the rows
    }
    // Leaving any multi-line field writes every pending row, not only that one.
    if (event->type() == QEvent::FocusOut && qobject_cast<QPlainTextEdit *>(watched)) commitPending();
    if (event->type() == QEvent::Wheel) {
        auto *list = qobject_cast<QComboBox *>(watched);
        // A list without the focus passes the wheel to the scroll bar and consumes it, so
        // scrolling past a list never changes its choice.
        if (list && !list->hasFocus()) {
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void RecordEditor::applyLabelWidth() {
    const int w = labelWidth();
    // Every label gets the same fixed width so the value column lines up across all rows.
    for (Row &row : rows_)
        if (row.label) row.label->setFixedWidth(w);
}

void RecordEditor::updatePinnedHeader() {
    // Setting viewport margins resizes the view, which can lead back here through resize or scroll
    // signals; the flag stops that re-entry.
    if (placingPinned_) return;
    const int top = verticalScrollBar()->value();
    QString title;
    for (const auto &[header, text] : headers_) {
        if (!header) continue;
        // Headers are stored top to bottom, so this takes the last one above the view: with
        // headers at 0, 300 and 700 and the view at 350, the second title is pinned.
        if (header->y() < top) title = text;
        else break;
    }
    placingPinned_ = true;
    // At the very top no header has been passed, so the label hides and its margin is given back.
    if (title.isEmpty()) {
        pinned_->hide();
        setViewportMargins(0, 0, 0, 0);
    } else {
        const int height = pinned_->sizeHint().height();
        // The margin moves the view down by the label's height, keeping the label off the rows.
        setViewportMargins(0, height, 0, 0);
        pinned_->setText(title);
        // Placed inside the frame, across the full width of the view.
        pinned_->setGeometry(frameWidth(), frameWidth(), viewport()->width(), height);
        pinned_->show();
        pinned_->raise();
    }
    placingPinned_ = false;
}
