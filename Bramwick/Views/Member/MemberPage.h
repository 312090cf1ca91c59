#pragma once
// A member's detail screen: the header with the back action, the personal-data and application
// tabs (read-only until the edit button), the member's forms below. Every value set is written to
// the member's records at once; a write that fails is said in the window and the typed value stays.
// Record edits can be undone and redone (Ctrl+Z / Ctrl+Shift+Z, the menu's 撤销 / 重做): one history
// for the whole screen, a field's typing included (committed first, never undone by the field alone).
// Screens pushed over it leave with Escape or Alt+Left.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Forms/FormMapping.h"
#include "Model/AppStore.h"

class ConflictMergeSheet;
class FormsPanel;
class QLabel;
class QStackedWidget;
class QToolButton;
class QUndoStack;
class QuestionnaireReviewPage;
class ProfileImportSheet;
class FormFillPage;
struct ImportDelivery;
class RecordEditor;
class SegmentedControl;

class MemberPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { profile, application };
    // The records' rows are at most this wide (centred), so a label stays beside its value on a
    // large monitor.
    static constexpr int maxRecordsWidth = 1000;

    MemberPage(AppStore *store, const MemberBinding &binding, const QString &title, QWidget *parent = nullptr);
    ~MemberPage() override;

    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    bool editing() const { return editing_; }
    void setEditing(bool editing);

    RecordEditor *profileEditor() const { return profileEditor_; }
    RecordEditor *applicationEditor() const { return applicationEditor_; }
    FormsPanel *formsPanel() const { return forms_; }
    QUndoStack *undoStack() const { return undo_; }
    // Writes what is being typed in either editor (it becomes a step of the undo history).
    void commitEdits();
    // Undo / redo on the screen's history, after committing what is being typed.
    void undo();
    void redo();
    // The keyboard goes to the screen: its tabs, or the pushed screen shown.
    void takeFocus();
    // The message line under the tabs (write failures, fill results); empty when hidden.
    QString message() const;

    // Pushes the questionnaire review over the detail (its back action returns).
    QuestionnaireReviewPage *openQuestionnaire();
    // The review while it is shown, else null.
    QuestionnaireReviewPage *questionnaireView() const;

    // Pushes the fill screen of a form over the detail (its back action returns).
    FormFillPage *openFill(const FormMapping &form);
    // The fill screen while it is shown, else null.
    FormFillPage *fillView() const;

    // Makes the confirmation sheet of a form for the client to sign, as a PDF at `path`, in the
    // background; confirmationSheetSaved when done (an empty path and the reason when it failed).
    void saveConfirmationSheet(const FormMapping &form, const QString &path);

    // Opens the merge sheet of the member's first conflict copy (another computer's version of
    // one of its files, or of its case's case.json); null when there is none.
    ConflictMergeSheet *openConflictMerge();

    // Opens the import sheet; what it delivers is merged with applyImport.
    ProfileImportSheet *openImport();
    // Merges an import into the member under the member's lock: an import that would change who
    // the member is (name, date of birth, passport number) is shown and asked about first; the
    // records it replaces are kept (.history). False when nothing was imported.
    bool applyImport(const ImportDelivery &delivery);
    // How an identity change is asked about (a message box by default; tests answer themselves).
    void setIdentityConfirmation(std::function<bool(const QString &differences)> confirm) { confirmIdentity_ = std::move(confirm); }

    // Record changes through the screen (written at once, undoable). False when the write failed.
    bool setProfile(const ClientProfile &profile);
    bool setApplication(const VisaApplication &application);

signals:
    void backRequested();
    // Entry points of the screens built on this one.
    void fillRequested(const FormMapping &form);
    void importRequested();
    void questionnaireRequested();
    void confirmationSheetSaved(const QString &path, const QString &problem);

private:
    void storeChanged();
    void showConflicts();
    void showMessage(const QString &text, bool warning, const QString &openPath = QString());
    void normaliseApplication();
    void closePushed(QWidget *screen);
    // Shows a screen over the detail; Escape and Alt+Left run `back`.
    void push(QWidget *screen, const std::function<void()> &back);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refuseImport(const QString &text);

    QPointer<AppStore> store_;
    MemberBinding binding_;
    Tab tab_ = Tab::profile;
    bool editing_ = false;
    SegmentedControl *tabs_ = nullptr;
    QToolButton *editButton_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QStackedWidget *pushed_ = nullptr;
    RecordEditor *profileEditor_ = nullptr;
    RecordEditor *applicationEditor_ = nullptr;
    FormsPanel *forms_ = nullptr;
    QWidget *body_ = nullptr;
    QPointer<QWidget> focusBeforePush_;
    QString focusBeforePushName_;
    QString importProblem_;
    QWidget *messageBar_ = nullptr;
    QLabel *messageText_ = nullptr;
    QToolButton *messageAction_ = nullptr;
    QString messagePath_;
    QWidget *conflictBar_ = nullptr;
    QLabel *conflictText_ = nullptr;
    QUndoStack *undo_ = nullptr;
    bool undoing_ = false;
    std::function<bool(const QString &)> confirmIdentity_;
};
