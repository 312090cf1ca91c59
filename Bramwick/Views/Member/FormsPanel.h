#pragma once
// The member's forms: the default form of the application's kind first, the forms added by hand
// below it (removable from their context menu), a menu to add another supported form, and for each
// form the latest filled version with its date, what its last check found and the form's edition.
#include <QWidget>
#include <string>
#include <vector>

#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"

class QVBoxLayout;
class QToolButton;

class FormsPanel : public QWidget {
    Q_OBJECT
public:
    FormsPanel(const VisaApplication &application, const QString &memberFolder, QWidget *parent = nullptr);
    // Shows the list for this application (rebuilt; the panel keeps no state of its own).
    void setApplication(const VisaApplication &application);
    // The form rows' object names are "formRow-<id>".
    QToolButton *addMenuButton() const { return addButton_; }
    // Takes the blank forms from a folder ("从文件夹选取…" after its folder dialog) and says what it
    // took, or why it took nothing, in the status line.
    void takeBlanksFrom(const QString &folder);
    // The status line of the last taking or download of blank forms; empty when there was none.
    QString blankStatus() const;

signals:
    void openForm(const FormMapping &form);
    void addForm(const std::string &formId);
    void removeForm(const std::string &formId);
    // "生成确认单…" on a form's row.
    void confirmationSheet(const FormMapping &form);

private:
    QWidget *makeRow(const FormMapping &form, bool primary);
    void downloadMissingBlanks();
    void setBlankStatus(const QString &text, bool warning);

    QString folder_;
    VisaApplication application_;
    QWidget *blankNotice_ = nullptr;
    class QLabel *blankText_ = nullptr;
    // Kept apart from the notice, which every rebuild rewrites and hides once no form is missing.
    class QLabel *blankStatus_ = nullptr;
    QStringList downloadNotes_;
    QVBoxLayout *rows_ = nullptr;
    QToolButton *addButton_ = nullptr;
};

// The second line of a form row: "最新 v3 · 2026-12-12 14:03 · 缺 5 项 · 版本 02-2018", or
// "尚未填写 · 版本 02-2018".
QString formRowDetail(const QString &memberFolder, const FormMapping &form);
