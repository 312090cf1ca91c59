#pragma once
// A scrolling editor of one record: sections of labelled rows, read-only until editing is turned on.
// Each row reads its value from the record and writes it back through a function that stores the
// record at once; a row being typed in is written after a short pause and when it loses focus, so
// closing the screen mid-word loses nothing. Dates are checked as they are typed; a wrong one is
// marked and not stored. The section header of the rows at the top stays pinned above them while
// scrolling (in a margin of its own: it never covers a row).
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

struct EditorRow {
    enum class Kind { text, multiline, date, month, picker, toggle };
    QString label;
    Kind kind = Kind::text;
    std::function<QString()> read;
    // Stores the value; false when the record could not be written.
    std::function<bool(const QString &)> write;
    // Pickers: (code, label) pairs, read when the row is built; a long list is filtered by typing.
    std::function<std::vector<std::pair<QString, QString>>()> options;
    // Pickers: what the row shows while nothing is chosen.
    QString unsetText = QStringLiteral("—");
};

struct EditorSection {
    QString title;
    std::vector<EditorRow> rows;
    std::function<void()> remove;  // a list entry: shows a remove button while editing
    QString addLabel;              // a list: shows an add button after the section while editing
    QString note;                  // said under the section's title (a list entry no form has a row for)
    std::function<void()> add;
};

class RecordEditor : public QScrollArea {
    Q_OBJECT
public:
    using Sections = std::function<std::vector<EditorSection>()>;
    explicit RecordEditor(Sections sections, QWidget *parent = nullptr);
    ~RecordEditor() override;

    bool editing() const { return editing_; }
    void setEditing(bool editing);
    // Builds every row again from the record (rows that appear or disappear with a value).
    void rebuild();
    void scheduleRebuild();
    // Shows the record's current values in every row that is not being typed in.
    void refresh();
    // Writes what is being typed now.
    void commitPending();
    // How long typing must pause before it is written (400 ms); tests that need a value to stay
    // typed-but-unwritten while something else happens make it long.
    void setTypingPause(int milliseconds);

    // The label column: the larger of half the content width less 6 and 140; 230 before the
    // first measurement.
    static int labelWidthFor(int rowWidth);
    int labelWidth() const { return labelWidthFor(rowWidth_); }

    // Scrolls the section with this title to the top.
    void showSection(const QString &title);

    // For tests: the value widget of the row with this label (the first one), or null.
    QWidget *valueWidget(const QString &label) const;
    // The value widget of the row with this label in the section with this title, or null.
    QWidget *valueWidget(const QString &section, const QString &label) const;

signals:
    // A write failed; `label` names the row. The typed value stays on screen.
    void writeFailed(const QString &label);
    // The record's value of the row being typed in changed elsewhere (another window, the command
    // line). The typed value stays on screen and is written when the row is left.
    void changedWhileTyping(const QString &label);
    void written();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        EditorRow spec;
        QPointer<QLabel> label;
        QPointer<QWidget> value;
        QString pending;  // typed, not yet written
        bool hasPending = false;
        QString base;  // the record's value the row last showed or wrote
        QString section;  // the title of its section
        bool failed = false;  // the last write of `failedText` failed
        QString failedText;
    };
    QWidget *makeValue(Row &row);
    void showValue(Row &row);
    void typed(size_t index, const QString &text);
    void commit(size_t index);
    bool acceptable(const Row &row, const QString &text) const;
    void updatePinnedHeader();
    void restoreFocus(const std::vector<EditorSection> &sections);
    void applyLabelWidth();

    Sections sections_;
    bool editing_ = false;
    int rowWidth_ = 0;
    std::vector<Row> rows_;
    std::vector<std::pair<QPointer<QWidget>, QString>> headers_;
    QWidget *content_ = nullptr;
    QLabel *pinned_ = nullptr;
    QTimer *pause_ = nullptr;
    bool building_ = false;
    QString focusSection_;  // the row to focus once rebuilt: its section and label
    QString focusLabel_;
    int focusNewSection_ = -1;  // or the first row of this section (an entry just added)
    bool placingPinned_ = false;
};
