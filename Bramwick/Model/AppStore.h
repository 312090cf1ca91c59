#pragma once
// AppStore: the one in-memory model of the case archive, shared by every screen. Lives on the
// main thread. Every change of rootURL, cases or selection emits the matching signal. Record edits
// report a failed write (the screen says so and keeps the value); other file errors are swallowed
// and the next reload shows what is on disk.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "Model/VisaApplication.h"
#include "Model/CaseFile.h"
#include "Model/ClientProfile.h"
#include "Model/ConflictCopy.h"
#include "Model/ConflictResolution.h"
#include "Model/MemberRole.h"

class FolderWatcher;
class AppStore;

// One member as loaded; identified by its folder (absolute path).
struct MemberItem {
    QString folder;
    MemberRole role = MemberRole::principal;
    ClientProfile profile;
    VisaApplication application;
    // Why a record file that is there could not be read (not a regular file, too large, not
    // decodable); the member is then shown with default records and never written to.
    QString problem;
    // The conflict copies a file synchroniser left of the member's files (another computer's
    // version of a record, a form's values or the questionnaire), by file name.
    std::vector<ConflictCopy> conflicts;
    bool operator==(const MemberItem &) const = default;
};

// One case as loaded; identified by its folder (absolute path).
struct CaseItem {
    QString folder;
    std::vector<MemberItem> members;
    // Why the case is listed but not read (a link to a place outside the archive); empty normally.
    // Such a case has no members and is never written to; deleting it removes the link only.
    QString problem;
    // What was left out while reading case.json (a member name that is no plain folder name, a
    // member listed twice); the rest of the case is read.
    QStringList notes;
    // The conflict copies of case.json.
    std::vector<ConflictCopy> conflicts;
    bool operator==(const CaseItem &) const = default;
};

// One member of a case made by createCaseWithMembers.
struct NewMember {
    ClientProfile profile;
    VisaApplication application;
    MemberRole role = MemberRole::principal;
};

// Two-way access to one member's records, bound to its case folder and member folder. Reading goes
// through AppStore::memberProfile / memberApplication, every change through updateMemberProfile /
// updateMemberApplication (which writes the file at once). Does nothing once the store is gone.
class MemberBinding {
public:
    MemberBinding(AppStore *store, QString caseFolder, QString memberFolder);
    const QString &caseFolder() const { return caseFolder_; }
    const QString &memberFolder() const { return memberFolder_; }
    ClientProfile profile() const;
    VisaApplication application() const;
    // False when the file could not be written (the record in memory holds the new value).
    bool setProfile(const ClientProfile &profile) const;
    bool setApplication(const VisaApplication &application) const;
    // An import: both records and the `more` files (a form's own values) written together, all or
    // none. The reason when they were not written (nothing changed then); empty on success.
    QString replaceRecords(const ClientProfile &profile, const VisaApplication &application,
                           const std::vector<std::pair<QString, QByteArray>> &more) const;

private:
    QPointer<AppStore> store_;
    QString caseFolder_;
    QString memberFolder_;
};

class AppStore : public QObject {
    Q_OBJECT
public:
    // Fixed names.
    static constexpr const char *bookmarkKey = "rootBookmark";
    static constexpr const char *profileName = "profile.json";
    static constexpr const char *applicationName = "application.json";
    static constexpr const char *caseName = "case.json";

    enum class StartUp {
        restoreOrDefault, // remembered folder, else the default folder (sample cases when empty)
        none              // no archive until one is opened (tools and tests)
    };

    // Runs the start-up sequence: restoreBookmark, else useDefaultFolder.
    explicit AppStore(QObject *parent = nullptr);
    explicit AppStore(StartUp startUp, QObject *parent = nullptr);
    ~AppStore() override;

    // ---- state ----
    std::optional<QString> rootURL() const { return rootURL_; }
    const std::vector<CaseItem> &cases() const { return cases_; }
    std::optional<QString> selection() const { return selection_; }
    void setSelection(const std::optional<QString> &folder);
    // The folder currently watched (empty when there is no watcher).
    QString watchedFolder() const;

    // ---- archive folder ----
    // The default archive folder: <per-user generic data folder>/Bramwick/客户档案.
    static QString defaultFolderPath();
    // Reopens the folder remembered under "rootBookmark"; false when none or it is not a folder.
    bool restoreBookmark();
    // Opens (creating it) the default folder; seeds the sample cases when it holds no case.
    void useDefaultFolder();
    // The user picked `folder` (the picker itself is a screen's job): remembers it, makes it the
    // archive, clears the selection, reloads.
    void chooseFolder(const QString &folder);
    // Remembers `folder` for the next launch (stores its absolute path).
    void saveBookmark(const QString &folder);
    // Makes `folder` the archive without remembering it and reloads (the selection is kept).
    void openFolder(const QString &folder);

    // ---- loading ----
    // Re-reads every case of the archive; (re)starts the watcher.
    void reload();
    // Reads one case folder; none when it holds no readable case.json. Removes the temporaries that
    // writers which died left in the case and member folders (see removeStaleTemporaries).
    static std::optional<CaseItem> loadCase(const QString &caseFolder);
    // True when `path` is, or leads through a link to, a place outside `root`.
    static bool leavesArchive(const QString &path, const QString &root);

    // ---- creating and deleting ----
    // New case with one principal member (the new-case sheet); the member is selected.
    void createCase(ApplicationKind kind, const QString &program, const QString &name);
    // General form: gives the member folder, or none without an archive.
    std::optional<QString> createCase(const ClientProfile &profile, const VisaApplication &application, bool select);
    // New case with several members; gives the case folder, or none without an archive.
    std::optional<QString> createCaseWithMembers(const QString &caseName, const std::vector<NewMember> &members,
                                                 bool select);
    // New member in an existing case; gives the member folder, or none without an archive.
    std::optional<QString> addMember(const QString &caseFolder, const QString &name, MemberRole role,
                                     const VisaApplication &application);
    // Moves the case folder to the trash; clears the selection when it was this case folder.
    void deleteCase(const QString &caseFolder);
    // Creates the sample cases "C11-张三家庭" and "TRV-<third person>"; clears the selection.
    void seedSampleCases();

    // ---- selection ----
    std::optional<CaseItem> selectedCase() const;
    std::optional<MemberItem> selectedMember() const;
    // The case folder of the selected member, when a member is selected.
    std::optional<QString> selectedMemberCaseFolder() const;
    // Two-way access to the selected member's records; none while no member is selected.
    std::optional<MemberBinding> selectedMemberBinding();

    // ---- member records ----
    // Current record of that member, or a default record when it is not found.
    ClientProfile memberProfile(const QString &caseFolder, const QString &memberFolder) const;
    VisaApplication memberApplication(const QString &caseFolder, const QString &memberFolder) const;
    // Replace the record in memory (casesChanged) and write its file at once; nothing when not found.
    // False when the member is not found or the file could not be written.
    bool updateMemberProfile(const ClientProfile &profile, const QString &caseFolder, const QString &memberFolder);
    QString replaceMemberRecords(const ClientProfile &profile, const VisaApplication &application,
                                 const std::vector<std::pair<QString, QByteArray>> &more, const QString &caseFolder,
                                 const QString &memberFolder);
    bool updateMemberApplication(const VisaApplication &application, const QString &caseFolder,
                                 const QString &memberFolder);

    // ---- conflict copies (a shared archive) ----
    // The member's own copies, then those of its case's case.json; none when not found.
    std::vector<ConflictCopy> memberConflicts(const QString &caseFolder, const QString &memberFolder) const;
    // Writes the merged text over the copied file and moves the copy to the trash (see
    // resolveConflictCopy), then reloads. Empty on success, else why nothing or not all was done.
    QString resolveConflict(const ConflictCopy &copy, const ConflictFiles &seen, const QByteArray &merged);

    // ---- writing (atomic replacement; true when the file was written) ----
    static bool saveProfile(const ClientProfile &profile, const QString &memberFolder);
    static bool saveApplication(const VisaApplication &application, const QString &memberFolder);
    static bool saveCaseFile(const CaseFile &caseFile, const QString &caseFolder);

signals:
    void rootURLChanged();
    void casesChanged();
    void selectionChanged();

private:
    void setRootURL(const std::optional<QString> &root);
    void setCases(std::vector<CaseItem> cases);
    const MemberItem *findMember(const QString &caseFolder, const QString &memberFolder) const;
    MemberItem *findMember(const QString &caseFolder, const QString &memberFolder);

    std::optional<QString> rootURL_;
    std::vector<CaseItem> cases_;
    std::optional<QString> selection_;
    std::unique_ptr<FolderWatcher> folderWatcher_;
    std::unique_ptr<FolderWatcher> memberWatcher_;  // the selected member's folder
};
