#pragma once
// The member's forms: the default form of the application's kind first, the forms added by hand
// below it (removable from their context menu), a menu to add another supported form, and for each
// form the latest filled version with its date, what its last check found and the form's edition.
#include <QWidget>
#include <string>
#include <vector>

#include "Forms/FormMapping.h"
#include "Model/Application.h"

class QVBoxLayout;
class QToolButton;

class FormsPanel : public QWidget {
    Q_OBJECT
public:
    FormsPanel(const Application &application, const QString &memberFolder, QWidget *parent = nullptr);
    // Shows the list for this application (rebuilt; the panel keeps no state of its own).
    void setApplication(const Application &application);
    // The form rows' object names are "formRow-<id>".
    QToolButton *addMenuButton() const { return addButton_; }

signals:
    void openForm(const FormMapping &form);
    void addForm(const std::string &formId);
    void removeForm(const std::string &formId);
    // "生成确认单…" on a form's row.
    void confirmationSheet(const FormMapping &form);

private:
    QWidget *makeRow(const FormMapping &form, bool primary);
    void downloadMissingBlanks();

    QString folder_;
    Application application_;
    QWidget *blankNotice_ = nullptr;
    class QLabel *blankText_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QToolButton *addButton_ = nullptr;
};

// The second line of a form row: "最新 v3 · 2026-12-12 14:03 · 缺 5 项 · 版本 02-2018", or
// "尚未填写 · 版本 02-2018".
QString formRowDetail(const QString &memberFolder, const FormMapping &form);
