#pragma once
// The sheet that asks which member a file opened from outside goes to: the archive's cases with
// their members below them, narrowed by a typed text as the sidebar's filter does, the selected
// member chosen at first. A member whose records do not read is shown greyed with the reason.
#include <QDialog>
#include <optional>
#include <vector>

#include "Model/AppStore.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

class MemberPicker : public QDialog {
    Q_OBJECT
public:
    // `prompt` says what is opened; `acceptText` names what choosing does ("打开导入").
    MemberPicker(const std::vector<CaseItem> &cases, const QString &prompt, const QString &acceptText,
                 const std::optional<QString> &current, QWidget *parent = nullptr);

    // The chosen member's folder; empty while none is.
    QString chosenMember() const;
    // Chooses a listed member as a click would; false when it is not listed or cannot be chosen.
    bool choose(const QString &memberFolder);
    // The members that can be chosen under the current filter, in list order.
    QStringList shownMembers() const;
    void setFilter(const QString &text);

private:
    void fill();
    void updateAccept();

    std::vector<CaseItem> cases_;
    QLineEdit *filter_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QPushButton *accept_ = nullptr;
};
