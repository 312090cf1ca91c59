#pragma once
// Filling one member's form: every question of the form as a row (the applicant's records
// read-only, the form's own questions editable and saved as they change), one button that fills
// the blank form and checks the result with the form's own rules, then the issues to step
// through, or the finished file. Keys: Ctrl+Enter fills and checks, F3 / Shift+F3 step through
// the issues, Ctrl+I imports.
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FillRow.h"
#include "Forms/FillSession.h"
#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

class ProfileImportSheet;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct ImportDelivery;

class FormFillPage : public QWidget {
    Q_OBJECT
public:
    FormFillPage(FormMapping form, ClientProfile profile, VisaApplication application, QString folder,
                  QWidget *parent = nullptr);
    ~FormFillPage() override;

    // The moment the user tapped a form in the forms list, for the "[OPEN]" timing lines.
    static void markTap() { FillSession::markTap(); }

    // What the screen shows: the form's rows, its answers and the last fill's check.
    FillSession &session() const { return *session_; }
    bool loading() const { return session_->loading(); }
    bool busy() const { return session_->busy(); }
    const std::vector<FillRow> &views() const { return session_->rows(); }
    const std::optional<BWValidation> &result() const { return session_->result(); }
    const std::optional<BWFormInfo> &outputInfo() const { return session_->outputInfo(); }
    QString errorText() const { return session_->errorText(); }
    QString outputPath() const { return session_->outputPath(); }
    bool showSuccess() const { return session_->passed(); }
    // The issues of the last check: the missing ones, then the malformed ones.
    std::vector<BWIssue> errorList() const { return session_->issues(); }
    int errorCursor() const { return session_->issueCursor(); }
    const std::set<std::string> &errorPaths() const { return session_->issuePaths(); }

    QString localValue(const std::string &path) const { return session_->localValue(path); }
    void setLocal(const std::string &path, const QString &value) { session_->setLocal(path, value); }
    // The row of a question, once it is built; null when the row is hidden or not built yet.
    QWidget *rowWidget(const std::string &path) const;
    QScrollArea *rowsArea() const { return scroll_; }
    // Whether every shown row has its widgets (they are made a few at a time after loading).
    bool rowsBuilt() const { return !loading() && pendingAt_ == pending_.size(); }

    // Fills the blank form and checks it in the background; fillFinished when done.
    void fill() { session_->fill(); }
    // Shows the check of a filled version: the success panel only when the form's Validate button
    // would pass it, else the issues to step through (and why the check is incomplete, if it is).
    void showCheck(const BWValidation &check, const QString &output, const std::optional<BWFormInfo> &info);
    // Moves to the previous (-1) or next (+1) issue, wrapping around, and scrolls its row into the centre.
    void step(int delta);
    // The records changed under the screen (an import): rows rebuilt with the values file read again.
    void recordsChanged(const ClientProfile &profile, const VisaApplication &application) {
        session_->recordsChanged(profile, application);
    }
    // Opens the import sheet with the filled-PDF source chosen (Ctrl+I).
    QWidget *openImport();
    // The member screen did not take what the import sheet delivered: the sheet stays with why.
    void importRefused(const QString &reason);

    // The display name of an issue: its row's label ("8B 曾居住国家 第1行 Previous country of
    // residence"); for a question without a row, the check's label, else the last piece of its path.
    QString issueName(const BWIssue &issue) const;
    static QString fallbackIssueName(const BWIssue &issue);

signals:
    void backRequested();
    void loaded();
    void fillFinished();
    void importShared(const ImportDelivery &delivery);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();
    void showStatus();
    void showVerdict();
    void buildRows();
    void buildMoreRows();
    // The rows shown, in order: (group header text or empty, row index).
    std::vector<std::pair<QString, size_t>> shownRows() const;
    QWidget *makeRow(const FillRow &view);
    void markRow(QWidget *row, const FillRow &view, bool inError) const;
    void scrollToCurrent();
    void showSuccessPanel();
    void addIncompleteNote(QVBoxLayout *to) const;
    int labelWidth() const;
    void updateRowWidth();

    FillSession *session_ = nullptr;
    int rowWidth_ = 0;
    bool rowsReported_ = false;
    int rowsGeneration_ = 0;  // rows of an older build stop being added

    // The rows still to build, in order: (group header text or empty, row index).
    std::vector<std::pair<QString, size_t>> pending_;
    size_t pendingAt_ = 0;
    std::map<std::string, QPointer<QWidget>> rowWidgets_;
    QPointer<QWidget> marked_;

    QPushButton *importButton_ = nullptr;
    QPushButton *fillButton_ = nullptr;
    QPushButton *doneButton_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *status_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QLabel *loadingLabel_ = nullptr;
    QWidget *success_ = nullptr;
    QWidget *rowsPage_ = nullptr;
    QPointer<ProfileImportSheet> importSheet_;
};
