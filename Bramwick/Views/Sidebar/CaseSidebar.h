#pragma once
// The left column: every case of the archive as a folder row that opens to its members, one
// model/view tree over the store (thousands of cases stay light), with a quick filter.
// Changes only its own open set and the store's selection; everything else goes through
// newCaseRequested / deleteRequested or the system file manager.
#include <QSet>
#include <optional>
#include <QWidget>

#include "Model/AppStore.h"

class CaseTreeModel;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

class CaseSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidthPx = 280;
    static constexpr int idealWidthPx = 320;
    static constexpr int maximumWidthPx = 420;

    explicit CaseSidebar(AppStore *store, QWidget *parent = nullptr);

    const QSet<QString> &expanded() const { return expanded_; }
    void toggleExpanded(const QString &caseFolder);
    bool isExpanded(const QString &caseFolder) const;

    // Opens the folder / shows it selected in the system file manager; a failure is said in a
    // message over `parent` that names the folder.
    static void openInFileManager(const QString &folder, QWidget *parent);
    static void revealInFileManager(const QString &folder, QWidget *parent);

    QSize sizeHint() const override { return {idealWidthPx, 600}; }

    // The quick filter (Ctrl+F): only the cases and members the text finds are listed, and the
    // cases with a member found are open; "没有匹配的案件或成员" when it finds nothing. Escape
    // clears it (and, when it is empty, goes to the list).
    QLineEdit *filterField() const { return filterField_; }
    void setFilterText(const QString &text);
    // The note shown when the filter finds nothing; empty while something is listed.
    QString emptyFilterNote() const;

    // What the list shows, for tests and tools.
    QTreeView *tree() const { return tree_; }
    CaseTreeModel *model() const { return model_; }
    QStringList shownCaseNames() const;
    QStringList shownMemberNames() const;  // the members of the open cases, in order
    QRect rowRect(const QString &folder) const;  // in the tree's viewport; empty when not shown
    bool isSelectedRow(const QString &folder) const;

signals:
    void newCaseRequested();
    void deleteRequested(const CaseItem &caseItem);
    // Enter or Space on a member's row: its screen takes the keyboard.
    void openRequested(const QString &memberFolder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreViewState();
    void followSelection();
    void updateSelectionHighlight();
    void showContextMenu(const QPoint &pos);
    void updateEmptyNote();
    // The row's case (for a member row, the case that holds it).
    std::optional<CaseItem> caseOfRow(const QModelIndex &index) const;

    AppStore *store_;
    QSet<QString> expanded_;
    QToolButton *plus_;
    QLineEdit *filterField_ = nullptr;
    CaseTreeModel *model_ = nullptr;
    QTreeView *tree_ = nullptr;
    QLabel *emptyNote_ = nullptr;
    bool restoring_ = false;
};
