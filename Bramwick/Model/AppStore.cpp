/*
 * Keeps the in-memory list of cases of one archive folder in step with the disk. A case is a
 * folder whose case file names its member folders, and each member folder holds a profile file and
 * an application file. reload reads every case, sorts the cases by folder name, and hands them to
 * setCases, which signals only when the list differs. Watchers on the root and on the selected
 * member call reload again. Edits arrive through MemberBinding at the update methods, which merge
 * the edit into what is on disk before writing.
 */
#include "Model/AppStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "Forms/CollidingVersions.h"
#include "Model/AtomicWrite.h"
#include "Model/FolderNames.h"
#include "Model/FolderWatcher.h"
#include "Model/MemberLock.h"
#include "Model/NaturalOrder.h"
#include "Model/PrivateFolder.h"
#include "Model/ParallelFor.h"
#include "Model/ArchiveFileRead.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"
#include "Model/SyncIgnore.h"

namespace {

// Holds the remembered archive folder under bookmarkKey.
QSettings archiveSettings() { return QSettings(QStringLiteral("Bramwick"), QStringLiteral("Bramwick")); }

// cleanPath after absoluteFilePath gives one spelling per folder. This matters because folders are
// compared as texts throughout: case folders, the selection and findMember.
QString absoluteFolder(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

QString childPath(const QString &folder, const QString &name) { return folder + u'/' + name; }

// loadCase treats an empty `problem` after a failed read as "no case here" and a non-empty one as
// a broken case file.
std::optional<CaseFile> readCaseFile(const QString &caseFolder, QString &problem) {
    return readRecordFile(childPath(caseFolder, QString::fromLatin1(AppStore::caseName)), kCaseFileLimit,
                          [](const std::string &text) { return decodeCaseFile(text); }, problem);
}

// For callers that only need the record, such as addMember, which falls back to the loaded list
// when nothing reads.
std::optional<CaseFile> readCaseFile(const QString &caseFolder) {
    QString problem;
    return readCaseFile(caseFolder, problem);
}

QString folderName(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace

// ---------------------------------------------------------------- MemberBinding

MemberBinding::MemberBinding(AppStore *store, QString caseFolder, QString memberFolder)
    : store_(store), caseFolder_(std::move(caseFolder)), memberFolder_(std::move(memberFolder)) {}

// A binding without a store yields default records and refuses every write.
ClientProfile MemberBinding::profile() const {
    return store_ ? store_->memberProfile(caseFolder_, memberFolder_) : ClientProfile{};
}

VisaApplication MemberBinding::application() const {
    return store_ ? store_->memberApplication(caseFolder_, memberFolder_) : VisaApplication{};
}

bool MemberBinding::setProfile(const ClientProfile &profile) const {
    return store_ && store_->updateMemberProfile(profile, caseFolder_, memberFolder_);
}

bool MemberBinding::setApplication(const VisaApplication &application) const {
    return store_ && store_->updateMemberApplication(application, caseFolder_, memberFolder_);
}

// Returns an empty text on success; otherwise it returns the reason.
QString MemberBinding::replaceRecords(const ClientProfile &profile, const VisaApplication &application,
                                      const std::vector<std::pair<QString, QByteArray>> &more) const {
    if (!store_) return QStringLiteral("档案已关闭");
    return store_->replaceMemberRecords(profile, application, more, caseFolder_, memberFolder_);
}

// ---------------------------------------------------------------- start-up and folder

AppStore::AppStore(QObject *parent) : AppStore(StartUp::restoreOrDefault, parent) {}

AppStore::AppStore(StartUp startUp, QObject *parent) : QObject(parent) {
    // With any other StartUp value, nothing is read or created here.
    if (startUp == StartUp::restoreOrDefault && !restoreBookmark()) useDefaultFolder();
}

AppStore::~AppStore() {
    // The watchers are released first during destruction; their callbacks hold a QPointer to the
    // store and do nothing once it is gone.
    memberWatcher_.reset();
    folderWatcher_.reset();
}

QString AppStore::defaultFolderPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(base + QStringLiteral("/Bramwick/客户档案"));
}

bool AppStore::restoreBookmark() {
    QVariant stored = archiveSettings().value(QString::fromLatin1(bookmarkKey));
    // A remembered folder that no longer exists makes this return false so the caller uses the
    // default folder; the setting itself is not cleared.
    if (!stored.isValid()) return false;
    QString path = stored.toString();
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    setRootURL(absoluteFolder(path));
    reload();
    return true;
}

void AppStore::useDefaultFolder() {
    QString folder = defaultFolderPath();
    makePrivateFolder(folder);
    setRootURL(folder);
    reload();
    // Sample cases are made only in the default folder, and only when it holds no case after
    // reading.
    if (cases_.empty()) seedSampleCases();
}

void AppStore::chooseFolder(const QString &folder) {
    // Unlike openFolder, the choice is remembered and the selection is cleared, since the old
    // selection belongs to another archive.
    QString root = absoluteFolder(folder);
    saveBookmark(root);
    setRootURL(root);
    setSelection(std::nullopt);
    reload();
}

void AppStore::saveBookmark(const QString &folder) {
    QSettings settings = archiveSettings();
    settings.setValue(QString::fromLatin1(bookmarkKey), absoluteFolder(folder));
    settings.sync();
}

void AppStore::openFolder(const QString &folder) {
    setRootURL(absoluteFolder(folder));
    reload();
}

QString AppStore::watchedFolder() const { return folderWatcher_ ? folderWatcher_->url() : QString(); }

// ---------------------------------------------------------------- state

void AppStore::setRootURL(const std::optional<QString> &root) {
    if (root == rootURL_) return;
    rootURL_ = root;
    emit rootURLChanged();
}

void AppStore::setCases(std::vector<CaseItem> cases) {
    // Whole lists are compared, so a reload that finds nothing new emits no casesChanged.
    if (cases == cases_) return;
    cases_ = std::move(cases);
    emit casesChanged();
}

void AppStore::setSelection(const std::optional<QString> &folder) {
    if (folder == selection_) return;
    selection_ = folder;
    // The open member's folder is watched too: what another program writes there (an import on
    // the command line) shows at once. The store's own writes read back equal and change nothing.
    memberWatcher_.reset();
    // Watching happens only when the selection is a folder whose parent is not the root, that is a
    // member folder inside a case; a selected case folder is not watched. The previous watcher is
    // dropped in every case.
    if (folder && QFileInfo(*folder).isDir() && rootURL_ && QFileInfo(*folder).path() != *rootURL_) {
        QPointer<AppStore> self(this);
        memberWatcher_ = FolderWatcher::create(*folder, [self] {
            if (self) self->reload();
        });
    }
    emit selectionChanged();
}

// ---------------------------------------------------------------- loading

void AppStore::reload() {
    if (!rootURL_) {
        folderWatcher_.reset();
        setCases({});
        return;
    }
    const QString root = *rootURL_;
    // The root watcher is kept while it still watches this same root, so reloads the watcher
    // triggers do not recreate it. It is rebuilt after a root change or once it has stopped
    // watching.
    if (!(folderWatcher_ && folderWatcher_->url() == root && folderWatcher_->isWatching())) {
        folderWatcher_.reset();
        QPointer<AppStore> self(this);
        folderWatcher_ = FolderWatcher::create(root, [self] {
            if (self) self->reload();
        });
    }

    // A folder Syncthing shares keeps the locks and temporaries on each computer.
    ensureSyncIgnore(root);

    // Hidden entries (names beginning with ".") are left out by the listing itself.
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    struct Loaded {
        QString name;
        CaseItem item;
    };
    QStringList names;
    names.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        if (!entry.fileName().startsWith(u'.')) names.push_back(entry.fileName());
    // Reading and decoding the cases is independent per folder: spread it over a few threads and
    // keep the results in listing order. Nothing outside this function sees the threads.
    std::vector<std::optional<CaseItem>> read(size_t(names.size()));
    // Each worker writes only its own element read[i] and only reads `names` and `root`, so the
    // workers share nothing they write.
    parallelFor(read.size(), [&](size_t i) {
        const QString folder = childPath(root, names[qsizetype(i)]);
        // A case folder that is itself a link out of the archive is listed with a reason and no
        // members, and nothing inside it is read.
        if (leavesArchive(folder, root)) {
            read[i] = CaseItem{folder, {}, QStringLiteral("此文件夹是指向档案之外（%1）的链接，为安全起见不读取也不写入；删除只会移除链接。")
                                               .arg(QFileInfo(folder).symLinkTarget())};
            return;
        }
        read[i] = loadCase(folder);
        // A member folder that leads out of the archive makes the whole case one not to touch.
        if (read[i])
            for (const MemberItem &m : read[i]->members)
                if (leavesArchive(m.folder, root)) {
                    read[i] = CaseItem{folder, {}, QStringLiteral("成员文件夹 %1 链接到档案之外（%2），为安全起见不读取也不写入。")
                                                        .arg(QFileInfo(m.folder).fileName(),
                                                             QFileInfo(m.folder).symLinkTarget())};
                    break;
                }
    });
    std::vector<Loaded> loaded;
    loaded.reserve(read.size());
    // Folders without a case file come back as nullopt from loadCase and are dropped here.
    for (size_t i = 0; i < read.size(); ++i)
        if (read[i]) loaded.push_back({names[qsizetype(i)], std::move(*read[i])});
    // Cases are sorted by naturalLess on their folder names; stable_sort keeps the listing order
    // among names it treats as equal.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const Loaded &a, const Loaded &b) { return naturalLess(a.name, b.name); });
    std::vector<CaseItem> cases;
    cases.reserve(loaded.size());
    for (auto &l : loaded) cases.push_back(std::move(l.item));
    setCases(std::move(cases));
}

// Only a symbolic link can lead out. Example with root /a: a link resolving to /a/b stays inside,
// but one resolving to /ab leaves, because the prefix is tested with its trailing slash. A
// dangling link or a root that cannot be resolved counts as leaving.
bool AppStore::leavesArchive(const QString &path, const QString &root) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return false;
    const QString target = info.canonicalFilePath();  // empty for a dangling link
    const QString base = QFileInfo(root).canonicalFilePath();
    if (target.isEmpty() || base.isEmpty()) return true;
    return !(target == base || target.startsWith(base + u'/'));
}

// Reads one case folder into a CaseItem. Broken parts become texts on the item rather than
// failures, so the rest of the archive still loads.
std::optional<CaseItem> AppStore::loadCase(const QString &caseFolderIn) {
    const QString caseFolder = absoluteFolder(caseFolderIn);
    removeStaleTemporaries(caseFolder);
    QString problem;
    auto caseFile = readCaseFile(caseFolder, problem);
    auto caseConflicts = conflictCopiesIn(caseFolder, [](const QString &name) { return name == QLatin1String(caseName); });
    if (!caseFile) {
        // A folder without case.json is no case; one whose case.json cannot be used is listed
        // with the reason and never written to, so nothing in it is lost.
        if (problem.isEmpty()) return std::nullopt;
        CaseItem broken{caseFolder, {}, problem + QStringLiteral("（文件保持原样，请先修复或从备份恢复）")};
        broken.conflicts = std::move(caseConflicts);
        return broken;
    }
    CaseItem item;
    item.folder = caseFolder;
    item.conflicts = std::move(caseConflicts);
    std::set<std::string> seen;
    for (const MemberRecord &record : caseFile->members) {
        // A name that is not one plain path component would lead outside the case folder.
        if (!isPlainPathComponent(record.folderName)) {
            item.notes << QStringLiteral("case.json 中的成员文件夹名“%1”不是单层文件夹名，已略过")
                              .arg(safeForDisplay(QString::fromStdString(record.folderName)));
            continue;
        }
        // The first entry for a folder wins, so its role is the one kept.
        if (!seen.insert(record.folderName).second) {
            item.notes << QStringLiteral("case.json 多次列出成员文件夹“%1”，只读取一次")
                              .arg(safeForDisplay(QString::fromStdString(record.folderName)));
            continue;
        }
        MemberItem member;
        member.folder = childPath(caseFolder, QString::fromStdString(record.folderName));
        member.role = record.role;
        removeStaleTemporaries(member.folder);
        // Nothing is renamed through a link (such a member is refused by the caller).
        if (!QFileInfo(member.folder).isSymLink()) keepCollidingVersions(member.folder);
        member.conflicts = conflictCopiesIn(member.folder, isMergedMemberFile);
        QString why;
        // A profile that cannot be read leaves the member listed under its folder name, with the
        // reason in `problem`. updateMemberProfile and updateMemberApplication then refuse to
        // write for that member.
        if (auto profile = readRecordFile(childPath(member.folder, QString::fromLatin1(profileName)), kRecordFileLimit,
                                          [](const std::string &text) { return decodeProfile(text); }, why)) {
            member.profile = std::move(*profile);
        } else {
            member.profile.displayName = record.folderName;
            member.problem = why;
        }
        if (auto application =
                readRecordFile(childPath(member.folder, QString::fromLatin1(applicationName)), kRecordFileLimit,
                               [](const std::string &text) { return decodeApplication(text); }, why)) {
            member.application = std::move(*application);
        } else if (!why.isEmpty()) {
            member.problem += (member.problem.isEmpty() ? QString() : QStringLiteral("；")) + why;
        }
        item.members.push_back(std::move(member));
    }
    return item;
}

// ---------------------------------------------------------------- creating and deleting

void AppStore::createCase(ApplicationKind kind, const QString &program, const QString &name) {
    // The new profile carries only a display name; the program is trimmed because it becomes part
    // of the folder name.
    ClientProfile profile;
    profile.displayName = personNameOrDefault(name).toStdString();
    VisaApplication application;
    application.kind = kind;
    application.program = program.trimmed().toStdString();
    createCase(profile, application, true);
}

// The case folder is "<program>-<person>", or just the person when there is no program, made
// unique under the root; the member folder inside is named by the person alone and listed as
// principal. Example, for names safeFolderName keeps as they are: program "SOWP" and name "王五"
// give case folder "SOWP-王五" holding member folder "王五". Returns the member folder.
std::optional<QString> AppStore::createCase(const ClientProfile &profile, const VisaApplication &application,
                                            bool select) {
    if (!rootURL_) return std::nullopt;
    const QString person = safeFolderName(personNameOrDefault(QString::fromStdString(profile.displayName)));
    const QString program = QString::fromStdString(application.program).trimmed();
    const QString base = program.isEmpty() ? person : safeFolderName(program) + u'-' + person;
    const QString caseFolder = uniqueFolderPath(*rootURL_, base);
    makePrivateFolder(caseFolder);
    const QString memberFolder = childPath(caseFolder, person);
    makePrivateFolder(memberFolder);
    // Both records are written before the case file, and reload runs only after all three files
    // are in place.
    saveProfile(profile, memberFolder);
    saveApplication(application, memberFolder);
    saveCaseFile(CaseFile{{MemberRecord{person.toStdString(), MemberRole::principal}}}, caseFolder);
    reload();
    if (select) setSelection(memberFolder);
    return memberFolder;
}

// Unlike createCase, this returns the case folder, and each member folder is named from that
// profile's display name, with 申请人 when it is empty.
std::optional<QString> AppStore::createCaseWithMembers(const QString &caseName, const std::vector<NewMember> &members,
                                                       bool select) {
    if (!rootURL_) return std::nullopt;
    const QString caseFolder = uniqueFolderPath(*rootURL_, safeFolderName(caseName));
    makePrivateFolder(caseFolder);
    CaseFile caseFile;
    std::optional<QString> firstMember;
    for (const NewMember &m : members) {
        QString person = QString::fromStdString(m.profile.displayName);
        if (person.isEmpty()) person = QStringLiteral("申请人");
        // Two members of the same name get folders of their own.
        const QString memberFolder = uniqueFolderPath(caseFolder, safeFolderName(person));
        makePrivateFolder(memberFolder);
        saveProfile(m.profile, memberFolder);
        saveApplication(m.application, memberFolder);
        // The case file records the folder actually made, which uniqueFolderPath may have changed
        // from the person's name.
        caseFile.members.push_back({folderName(memberFolder).toStdString(), m.role});
        if (!firstMember) firstMember = memberFolder;
    }
    saveCaseFile(caseFile, caseFolder);
    reload();
    if (select && firstMember) setSelection(*firstMember);
    return caseFolder;
}

std::optional<QString> AppStore::addMember(const QString &caseFolderIn, const QString &nameIn, MemberRole role,
                                           const VisaApplication &application) {
    if (!rootURL_) return std::nullopt;
    const QString caseFolder = absoluteFolder(caseFolderIn);
    if (leavesArchive(caseFolder, *rootURL_)) return std::nullopt;  // never written through such a link
    const QString name = personNameOrDefault(nameIn);
    const QString memberFolder = uniqueFolderPath(caseFolder, safeFolderName(name));
    makePrivateFolder(memberFolder);
    ClientProfile profile;
    profile.displayName = name.toStdString();
    saveProfile(profile, memberFolder);
    saveApplication(application, memberFolder);

    // The member list on disk is the truth when it reads (it may have changed since the last
    // reload); else the list as last loaded.
    CaseFile caseFile;
    if (auto onDisk = readCaseFile(caseFolder)) {
        caseFile = std::move(*onDisk);
    } else {
        auto it = std::find_if(cases_.begin(), cases_.end(), [&](const CaseItem &c) { return c.folder == caseFolder; });
        if (it != cases_.end())
            for (const MemberItem &m : it->members) caseFile.members.push_back({folderName(m.folder).toStdString(), m.role});
    }
    // The new member is appended last, after those already listed.
    caseFile.members.push_back({folderName(memberFolder).toStdString(), role});
    saveCaseFile(caseFile, caseFolder);
    reload();
    return memberFolder;
}

void AppStore::deleteCase(const QString &caseFolderIn) {
    const QString caseFolder = absoluteFolder(caseFolderIn);
    // A linked case loses only its link, and a real case folder is moved to the trash rather than
    // deleted outright.
    if (QFileInfo(caseFolder).isSymLink())
        QFile::remove(caseFolder);  // the link only: what it points to is not the archive's
    else
        QFile::moveToTrash(caseFolder);
    if (selection_ && *selection_ == caseFolder) setSelection(std::nullopt);
    reload();
}

// Needs at least two demo profiles for the family case and three for the single case; the
// selection is cleared at the end because neither call selects.
void AppStore::seedSampleCases() {
    if (!rootURL_) return;
    std::vector<ClientProfile> people = demoProfiles();
    if (people.size() >= 2)
        createCaseWithMembers(QStringLiteral("C11-张三家庭"),
                              {NewMember{people[0], demoWorkApplication(), MemberRole::principal},
                               NewMember{people[1], demoApplication(), MemberRole::spouse}},
                              false);
    if (people.size() >= 3) createCase(people[2], demoApplication(), false);
    setSelection(std::nullopt);
}

// ---------------------------------------------------------------- selection

std::optional<CaseItem> AppStore::selectedCase() const {
    if (!selection_) return std::nullopt;
    // The selection matches either the case folder itself or the folder of any of its members.
    for (const CaseItem &c : cases_) {
        if (c.folder == *selection_) return c;
        for (const MemberItem &m : c.members)
            if (m.folder == *selection_) return c;
    }
    return std::nullopt;
}

std::optional<MemberItem> AppStore::selectedMember() const {
    if (!selection_) return std::nullopt;
    for (const CaseItem &c : cases_)
        for (const MemberItem &m : c.members)
            if (m.folder == *selection_) return m;
    return std::nullopt;
}

std::optional<QString> AppStore::selectedMemberCaseFolder() const {
    if (!selection_) return std::nullopt;
    for (const CaseItem &c : cases_)
        for (const MemberItem &m : c.members)
            if (m.folder == *selection_) return c.folder;
    return std::nullopt;
}

std::optional<MemberBinding> AppStore::selectedMemberBinding() {
    // Only a selected member yields a binding; a selected case folder gives none.
    auto caseFolder = selectedMemberCaseFolder();
    if (!caseFolder) return std::nullopt;
    return MemberBinding(this, *caseFolder, *selection_);
}

// ---------------------------------------------------------------- member records

const MemberItem *AppStore::findMember(const QString &caseFolder, const QString &memberFolder) const {
    // The search stops at the first case with this folder, whether or not the member is found in
    // it.
    for (const CaseItem &c : cases_) {
        if (c.folder != caseFolder) continue;
        for (const MemberItem &m : c.members)
            if (m.folder == memberFolder) return &m;
        return nullptr;
    }
    return nullptr;
}

MemberItem *AppStore::findMember(const QString &caseFolder, const QString &memberFolder) {
    // Reuses the const search. The pointer points into cases_, so the next setCases makes it
    // invalid.
    return const_cast<MemberItem *>(std::as_const(*this).findMember(caseFolder, memberFolder));
}

ClientProfile AppStore::memberProfile(const QString &caseFolder, const QString &memberFolder) const {
    const MemberItem *m = findMember(caseFolder, memberFolder);
    return m ? m->profile : ClientProfile{};
}

VisaApplication AppStore::memberApplication(const QString &caseFolder, const QString &memberFolder) const {
    const MemberItem *m = findMember(caseFolder, memberFolder);
    return m ? m->application : VisaApplication{};
}

namespace {

// The edit from `before` to `after` (what the screen showed and what it shows now) applied to
// the record on disk, so that what another program changed there meanwhile (an import on the
// command line) stays. Under the member's lock; the record as written, or none when it could not
// be written.
template <class Record, class Encode, class Decode>
std::optional<Record> writeEdit(const QString &path, const QString &memberFolder, const Record &before,
                                const Record &after, Encode encode, Decode decode) {
    // The lock is taken before reading, so the read, merge and write happen while this call holds
    // the member's lock; if the lock cannot be had, nothing is written.
    const MemberLock lock(memberFolder, 5000);
    if (!lock.locked()) return std::nullopt;
    Record merged = after;
    const ArchiveFileRead read = readArchiveFile(path, kRecordFileLimit);
    if (read.ok()) {
        // A merge is needed only when the disk differs from what the screen started from; then the
        // JSON Patch from `before` to `after` is applied to the disk's JSON. Example: the screen
        // changed email while the disk meanwhile got a new uci; the patch replaces only email, so
        // the disk's uci stays.
        if (auto disk = decode(read.bytes.toStdString()); disk && !(*disk == before)) {
            try {
                const auto change = nlohmann::json::diff(nlohmann::json::parse(encode(before)),
                                                         nlohmann::json::parse(encode(after)));
                // The disk record is encoded and parsed again, so that it has the same shape as
                // the two encodings the patch was made from.
                if (auto applied = decode(nlohmann::json::parse(encode(*disk)).patch(change).dump()))
                    merged = std::move(*applied);
            } catch (const nlohmann::json::exception &) {
                // The edit does not fit the record on disk (a list changed shape): the screen's stands.
            }
        }
    }
    // The merged record is both written and returned, so the caller's cache matches the file.
    if (!writeFileAtomically(path, encode(merged))) return std::nullopt;
    return merged;
}

}  // namespace

bool AppStore::updateMemberProfile(const ClientProfile &profile, const QString &caseFolder,
                                   const QString &memberFolder) {
    MemberItem *m = findMember(caseFolder, memberFolder);
    if (!m || !m->problem.isEmpty()) return false;  // never written over a record that did not read
    const auto written = writeEdit(childPath(memberFolder, QString::fromLatin1(profileName)), memberFolder,
                                   m->profile, profile, encodeProfile, decodeProfile);
    // After a failed write the cache still takes the screen's profile, so the edit stays visible
    // while the call returns false.
    m->profile = written ? *written : profile;
    emit casesChanged();
    return written.has_value();
}

// Writes the extra files and both records as one group. Unlike the update methods, it does not
// merge with the disk: the given records replace what is there. Returns an empty text on success.
QString AppStore::replaceMemberRecords(const ClientProfile &profile, const VisaApplication &application,
                                       const std::vector<std::pair<QString, QByteArray>> &more,
                                       const QString &caseFolder, const QString &memberFolder) {
    MemberItem *m = findMember(caseFolder, memberFolder);
    if (!m) return QStringLiteral("成员已不在档案中");
    if (!m->problem.isEmpty()) return m->problem;
    std::vector<std::pair<QString, QByteArray>> files = more;
    files.emplace_back(childPath(memberFolder, QString::fromLatin1(profileName)), QByteArray::fromStdString(encodeProfile(profile)));
    files.emplace_back(childPath(memberFolder, QString::fromLatin1(applicationName)),
                       QByteArray::fromStdString(encodeApplication(application)));
    // The cache changes only after the write succeeds; on failure the reason from lastWriteProblem
    // is returned and the cache is left unchanged.
    if (!writeFilesTogether(files)) return lastWriteProblem();
    m->profile = profile;
    m->application = application;
    emit casesChanged();
    return {};
}

bool AppStore::updateMemberApplication(const VisaApplication &application, const QString &caseFolder,
                                       const QString &memberFolder) {
    // Follows the same flow as updateMemberProfile, for the application file.
    MemberItem *m = findMember(caseFolder, memberFolder);
    if (!m || !m->problem.isEmpty()) return false;  // never written over a record that did not read
    const auto written = writeEdit(childPath(memberFolder, QString::fromLatin1(applicationName)), memberFolder,
                                   m->application, application, encodeApplication, decodeApplication);
    m->application = written ? *written : application;
    emit casesChanged();
    return written.has_value();
}

// ---------------------------------------------------------------- conflict copies

std::vector<ConflictCopy> AppStore::memberConflicts(const QString &caseFolder, const QString &memberFolder) const {
    for (const CaseItem &c : cases_) {
        if (c.folder != caseFolder) continue;
        for (const MemberItem &m : c.members) {
            if (m.folder != memberFolder) continue;
            // The member's own copies come first, then the case's copies of the case file.
            std::vector<ConflictCopy> copies = m.conflicts;
            copies.insert(copies.end(), c.conflicts.begin(), c.conflicts.end());
            return copies;
        }
    }
    return {};
}

QString AppStore::resolveConflict(const ConflictCopy &copy, const ConflictFiles &seen, const QByteArray &merged) {
    // A copy whose folder leads out of the archive is refused before anything is written.
    // Otherwise the archive is reloaded after resolving, whether or not resolving succeeded.
    if (rootURL_ && leavesArchive(QFileInfo(copy.path).absolutePath(), *rootURL_))
        return QStringLiteral("文件夹链接到档案之外，不写入");
    const QString problem = resolveConflictCopy(copy, seen, merged);
    reload();
    return problem;
}

// ---------------------------------------------------------------- writing

bool AppStore::saveProfile(const ClientProfile &profile, const QString &memberFolder) {
    // A plain write with no lock and no merge, used by the creation methods above.
    return writeFileAtomically(childPath(memberFolder, QString::fromLatin1(profileName)), encodeProfile(profile));
}

bool AppStore::saveApplication(const VisaApplication &application, const QString &memberFolder) {
    return writeFileAtomically(childPath(memberFolder, QString::fromLatin1(applicationName)),
                               encodeApplication(application));
}

bool AppStore::saveCaseFile(const CaseFile &caseFile, const QString &caseFolder) {
    return writeFileAtomically(childPath(caseFolder, QString::fromLatin1(caseName)), encodeCaseFile(caseFile));
}
