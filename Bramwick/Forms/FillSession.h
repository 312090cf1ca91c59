#pragma once
// One member's form being filled, without its widgets: the rows of the form, the form's own answers
// as they are typed (saved as they change), the last fill and its check, and the issue being looked
// at. Loading, filling and checking run in the background; the session announces each result with
// a signal on its own thread, and never after it is gone.
#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FillRow.h"
#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

class FillSession : public QObject {
    Q_OBJECT
public:
    // Starts loading the rows at once.
    FillSession(FormMapping form, ClientProfile profile, VisaApplication application, QString folder,
                QObject *parent = nullptr);
    // Writes the answers typed and not yet saved.
    ~FillSession() override;

    // The moment the user tapped a form in the forms list, for the "[OPEN]" timing lines.
    static void markTap();
    static double millisecondsSinceTap();

    const FormMapping &form() const { return form_; }
    const QString &folder() const { return folder_; }

    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    // Whether a fill may start: loaded, not filling, and the form's own answers were readable.
    bool canFill() const { return !loading_ && !busy_ && valuesProblem_.isEmpty(); }
    const std::vector<FillRow> &rows() const { return rows_; }
    // Why the last load or fill gave nothing to check; empty when it did.
    const QString &errorText() const { return errorText_; }

    // A value of the form's own questions, as its row's editor reads and writes it.
    QString localValue(const std::string &path) const;
    // Kept and written at once: closing the screen or the application mid-typing loses nothing.
    void setLocal(const std::string &path, const QString &value);

    // The last check, the version it checked and that file's facts.
    const std::optional<BWValidation> &result() const { return result_; }
    const QString &outputPath() const { return outputPath_; }
    const std::optional<BWFormInfo> &outputInfo() const { return outputInfo_; }
    // The check would pass the form's Validate button.
    bool passed() const { return passed_; }
    // The issues of the last check: the missing ones, then the malformed ones.
    std::vector<BWIssue> issues() const;
    const std::set<std::string> &issuePaths() const { return issuePaths_; }
    int issueCursor() const { return issueCursor_; }
    // Moves to the previous (-1) or next (+1) issue, wrapping around. False when there is none.
    bool step(int delta);

    // Fills the blank form and checks it in the background: fillStarted now, checked when done.
    void fill();
    // Takes the check of a filled version as the session's own.
    void takeCheck(const BWValidation &check, const QString &output, const std::optional<BWFormInfo> &info);
    // The records changed under the session (an import): the rows are made again with the values
    // file read again.
    void recordsChanged(const ClientProfile &profile, const VisaApplication &application);

signals:
    // The rows were (re)made: after the first load and after the records changed.
    void rowsReady();
    void fillStarted();
    // A fill ended: with a check (result() holds it), or with errorText().
    void checked();

private:
    void startLoading();
    void saveLocal();

    FormMapping form_;
    ClientProfile profile_;
    VisaApplication application_;
    QString folder_;

    std::vector<FillRow> rows_;
    std::map<std::string, std::string> local_;
    std::map<std::string, std::string> saved_;  // what the values file holds, as this session wrote or read it
    bool loading_ = true;
    bool busy_ = false;
    int loadGeneration_ = 0;  // a load started again drops the older one's result
    QString errorText_;
    // Why the form's own answers could not be read: then nothing is filled or written over them.
    QString valuesProblem_;

    std::optional<BWValidation> result_;
    QString outputPath_;
    std::optional<BWFormInfo> outputInfo_;
    bool passed_ = false;
    std::set<std::string> issuePaths_;
    int issueCursor_ = 0;
};
