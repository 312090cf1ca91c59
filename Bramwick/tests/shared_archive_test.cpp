// A shared archive: conflict copies of the three file synchronisers are read back to the file
// they copy, the loader marks the member (or the case) that has one, colliding filled versions
// are both kept, the machine-local files are named in .stignore, and a lock that another
// computer left is not waited for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <set>
#include <sys/stat.h>

#include "ArchiveTestSupport.h"
#include "Forms/CollidingVersions.h"
#include "Model/AppStore.h"
#include "Model/ConflictCopy.h"
#include "Model/MemberLock.h"
#include "Model/RecordJSON.h"
#include "Model/SyncIgnore.h"

using archive_test::readText;
using archive_test::writeText;

namespace {

// One file name and what parseConflictName must read from it. device and stamp are the expected
// texts; tool is not checked when original is empty.
struct NameCase {
    const char *name;
    const char *original;  // "" when the name is no conflict copy
    SyncTool tool;
    const char *device;
    const char *stamp;
};

// Lets gtest print the file name for a failing parameter instead of a raw byte dump.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class ConflictNames : public ::testing::TestWithParam<NameCase> {};

}  // namespace

// An empty original means the name must not be recognised. Otherwise the original name, the tool,
// the device and the stamp, rewritten with date and time separators, must all match.
TEST_P(ConflictNames, ReadBackToTheFileTheyCopy) {
    const NameCase &c = GetParam();
    const auto copy = parseConflictName(QString::fromUtf8(c.name));
    if (!*c.original) {
        EXPECT_FALSE(copy) << "taken for a copy of " << copy->originalName.toStdString();
        return;
    }
    ASSERT_TRUE(copy) << "not recognised";
    EXPECT_EQ(copy->originalName.toStdString(), c.original);
    EXPECT_EQ(copy->tool, c.tool);
    EXPECT_EQ(copy->device.toStdString(), c.device);
    EXPECT_EQ(copy->stamp.toStdString(), c.stamp);
}

// Cover each tool's name pattern. They include names that already contain dots, a copy of a copy
// (the outermost mark gives device and stamp, while both marks are stripped from the original
// name), a missing device, a device name with a space, a trailing duplicate number and a
// typographic apostrophe. The negative cases use a stamp one digit short, a lower-case device id,
// a missing stamp and a missing conflict word.
INSTANTIATE_TEST_SUITE_P(
    ThreeTools, ConflictNames,
    ::testing::Values(
        NameCase{"profile.sync-conflict-20261213-101500-ABCDEFG.json", "profile.json", SyncTool::syncthing, "ABCDEFG", "2026-12-13 10:15:00"},
        NameCase{"case.sync-conflict-20261213-101500-VP2NM7W.json", "case.json", SyncTool::syncthing, "VP2NM7W", "2026-12-13 10:15:00"},
        NameCase{"IMM5257.values.sync-conflict-20261213-101500-ABCDEFG.json", "IMM5257.values.json", SyncTool::syncthing, "ABCDEFG", "2026-12-13 10:15:00"},
        NameCase{"IMM5257_WANG_v3.sync-conflict-20261213-101500-ABCDEFG.pdf", "IMM5257_WANG_v3.pdf", SyncTool::syncthing, "ABCDEFG", "2026-12-13 10:15:00"},
        NameCase{"profile.sync-conflict-20261213-101500-ABCDEFG.sync-conflict-20261214-090000-QQQQQQQ.json", "profile.json", SyncTool::syncthing, "QQQQQQQ", "2026-12-14 09:00:00"},
        NameCase{"profile (conflicted copy 2026-12-13 101500).json", "profile.json", SyncTool::nextcloud, "", "2026-12-13 10:15:00"},
        NameCase{"case (conflicted copy 2026-12-13 101500).json", "case.json", SyncTool::nextcloud, "", "2026-12-13 10:15:00"},
        NameCase{"questionnaire (conflicted copy wang 2026-12-13 101500).json", "questionnaire.json", SyncTool::nextcloud, "wang", "2026-12-13 10:15:00"},
        NameCase{"profile (Wang's conflicted copy 2026-12-13).json", "profile.json", SyncTool::dropbox, "Wang", "2026-12-13"},
        NameCase{"case (Li Na's conflicted copy 2026-12-13 (1)).json", "case.json", SyncTool::dropbox, "Li Na", "2026-12-13"},
        NameCase{"application (Wang\u2019s conflicted copy 2026-12-13).json", "application.json", SyncTool::dropbox, "Wang", "2026-12-13"},
        // Not copies: the files themselves, a file manager's numbered copy, marks that are cut short.
        NameCase{"profile.json", "", SyncTool::syncthing, "", ""},
        NameCase{"profile (1).json", "", SyncTool::syncthing, "", ""},
        NameCase{"profile.sync-conflict-2026121-101500-ABCDEFG.json", "", SyncTool::syncthing, "", ""},
        NameCase{"profile.sync-conflict-20261213-101500-abcdefg.json", "", SyncTool::syncthing, "", ""},
        NameCase{"profile (conflicted copy).json", "", SyncTool::syncthing, "", ""},
        NameCase{"profile (Wang's copy 2026-12-13).json", "", SyncTool::syncthing, "", ""}));

namespace {

// Each test gets its own temporary archive. root caches its path, and path() joins relative names
// onto it.
class SharedArchive : public ::testing::Test {
protected:
    void SetUp() override {
        archive_test::app();
        root = dir.path();
    }
    QString path(const QString &rel) const { return root + "/" + rel; }
    // A case "C" with the members "A" and "B".
    void writeCase() {
        // The case file names the two member folders with their roles, and the folders are created
        // to match.
        writeText(path("C/case.json"), R"({"members":[{"folderName":"A","role":"principal"},{"folderName":"B","role":"spouse"}]})");
        QDir().mkpath(path("C/A"));
        QDir().mkpath(path("C/B"));
    }
    QTemporaryDir dir;
    QString root;
};

// Reduces copies to bare file names, so the expectations compare readable text.
QStringList copyNames(const std::vector<ConflictCopy> &copies) {
    QStringList names;
    for (const ConflictCopy &c : copies) names << QFileInfo(c.path).fileName();
    return names;
}

}  // namespace

// Member A gets copies of its profile, form values and questionnaire, and the case folder gets a
// copy of case.json. The expected list for A is in name order, whatever order the copies were
// written in.
TEST_F(SharedArchive, TheLoaderMarksTheMemberAndTheCaseThatHaveCopies) {
    writeCase();
    const std::string profile = encodeProfile(ClientProfile{});
    writeText(path("C/A/profile.json"), profile);
    writeText(path("C/A/profile.sync-conflict-20261213-101500-ABCDEFG.json"), profile);
    writeText(path("C/A/IMM5257.values (Wang's conflicted copy 2026-12-13).json"), "{}");
    writeText(path("C/A/questionnaire (conflicted copy 2026-12-13 101500).json"), "{}");
    // Copies of files the archive does not merge, and a folder named like a copy, mark nothing.
    writeText(path("C/A/notes.sync-conflict-20261213-101500-ABCDEFG.txt"), "x");
    // A directory named like a profile copy must not be taken for one.
    QDir().mkpath(path("C/A/profile.sync-conflict-20261213-101500-ZZZZZZZ.json"));
    writeText(path("C/case.sync-conflict-20261213-101500-ABCDEFG.json"), R"({"members":[]})");

    AppStore store(AppStore::StartUp::none);
    store.openFolder(root);
    ASSERT_EQ(store.cases().size(), 1u);
    const CaseItem &c = store.cases().front();
    EXPECT_EQ(copyNames(c.conflicts).join(", ").toStdString(), "case.sync-conflict-20261213-101500-ABCDEFG.json");
    ASSERT_EQ(c.members.size(), 2u);
    EXPECT_EQ(copyNames(c.members[0].conflicts).join(", ").toStdString(),
              "IMM5257.values (Wang's conflicted copy 2026-12-13).json, "
              "profile.sync-conflict-20261213-101500-ABCDEFG.json, "
              "questionnaire (conflicted copy 2026-12-13 101500).json");
    EXPECT_TRUE(c.members[1].conflicts.empty());
    // The copy never stands in for the member's own record.
    EXPECT_TRUE(c.members[0].problem.isEmpty()) << c.members[0].problem.toStdString();
}

// Each copy of a numbered filled form moves to the next version number not yet used by that form.
// For IMM5257, v3 and v4 are taken, so the two copies become v4 and v5. For IMM1295 only v1 is
// taken, so its copy becomes v2.
TEST_F(SharedArchive, CollidingFilledVersionsAreBothKeptUnderTheNextFreeNumbers) {
    QDir().mkpath(path("m"));
    writeText(path("m/IMM5257_WANG_v3.pdf"), "mine");
    writeText(path("m/IMM5257_WANG_v3.pdf.check.json"), R"({"missing":0,"formatErrors":0})");
    writeText(path("m/IMM5257_WANG_v3.sync-conflict-20261213-101500-ABCDEFG.pdf"), "theirs");
    writeText(path("m/IMM5257_WANG_v3.pdf.check.sync-conflict-20261213-101500-ABCDEFG.json"), R"({"missing":2,"formatErrors":0})");
    writeText(path("m/IMM5257_WANG_v4 (Wang's conflicted copy 2026-12-13).pdf"), "dropbox");
    writeText(path("m/IMM1295_WANG_v1.pdf"), "mine");
    writeText(path("m/IMM1295_WANG_v1 (conflicted copy 2026-12-13 101500).pdf"), "nextcloud");

    // Three renames are reported, one per PDF copy. The check summary that moves along with its
    // version is not counted on its own.
    const auto renamed = keepCollidingVersions(path("m"));
    EXPECT_EQ(renamed.size(), 3u);
    const QString names = QDir(path("m")).entryList(QDir::Files, QDir::Name).join(", ");
    EXPECT_EQ(names.toStdString(), "IMM1295_WANG_v1.pdf, IMM1295_WANG_v2.pdf, IMM5257_WANG_v3.pdf, IMM5257_WANG_v3.pdf.check.json, "
                                   "IMM5257_WANG_v4.pdf, IMM5257_WANG_v4.pdf.check.json, IMM5257_WANG_v5.pdf");
    EXPECT_EQ(readText(path("m/IMM5257_WANG_v3.pdf")), "mine");
    // Each copy kept its bytes under its new number; the check summary went with its version.
    std::set<std::string> moved = {readText(path("m/IMM5257_WANG_v4.pdf")), readText(path("m/IMM5257_WANG_v5.pdf"))};
    EXPECT_EQ(moved, (std::set<std::string>{"theirs", "dropbox"}));
    // Which IMM5257 copy gets v4 and which gets v5 is not fixed, so the test first finds the file
    // that holds the synchroniser's bytes, then checks that its summary moved with it.
    const QString theirs = readText(path("m/IMM5257_WANG_v4.pdf")) == "theirs" ? "m/IMM5257_WANG_v4.pdf" : "m/IMM5257_WANG_v5.pdf";
    EXPECT_EQ(readText(path(theirs + ".check.json")), R"({"missing":2,"formatErrors":0})");
    EXPECT_EQ(readText(path("m/IMM1295_WANG_v2.pdf")), "nextcloud");
}

// Opening the archive runs the same renaming in member folders: the copy becomes v2, and the
// copy's name no longer exists.
TEST_F(SharedArchive, LoadingKeepsCollidingVersions) {
    writeCase();
    writeText(path("C/A/IMM5257_WANG_v1.pdf"), "mine");
    writeText(path("C/A/IMM5257_WANG_v1.sync-conflict-20261213-101500-ABCDEFG.pdf"), "theirs");
    AppStore store(AppStore::StartUp::none);
    store.openFolder(root);
    EXPECT_EQ(readText(path("C/A/IMM5257_WANG_v2.pdf")), "theirs");
    EXPECT_FALSE(QFileInfo::exists(path("C/A/IMM5257_WANG_v1.sync-conflict-20261213-101500-ABCDEFG.pdf")));
}

namespace {

// One folder state before ensureSyncIgnore runs.
struct IgnoreCase {
    const char *what;
    bool shared;           // the folder holds .stfolder
    const char *before;    // nullptr: no .stignore
    bool keepsUserLines;
};

void PrintTo(const IgnoreCase &c, std::ostream *os) { *os << c.what; }

class SyncIgnoreFile : public ::testing::TestWithParam<IgnoreCase> {};

}  // namespace

// ensureSyncIgnore succeeds in every case here. A folder without .stfolder gets no file. In a
// shared one, every syncIgnoreLines entry appears followed by a line break, the user's first line
// stays at the very top, and a second call leaves the text byte for byte the same.
TEST_P(SyncIgnoreFile, HoldsTheArchiveLinesAndKeepsTheUsersOwn) {
    archive_test::app();
    const IgnoreCase &c = GetParam();
    QTemporaryDir dir;
    const QString ignore = dir.path() + "/.stignore";
    if (c.shared) QDir().mkpath(dir.path() + "/.stfolder");
    if (c.before) writeText(ignore, c.before);
    ASSERT_TRUE(ensureSyncIgnore(dir.path()));
    if (!c.shared) {
        EXPECT_FALSE(QFileInfo::exists(ignore)) << "a folder nobody shares gets no .stignore";
        return;
    }
    const std::string text = readText(ignore);
    for (const QString &line : syncIgnoreLines())
        EXPECT_NE(text.find(line.toStdString() + "\n"), std::string::npos) << "missing: " << line.toStdString() << "\nin:\n" << text;
    if (c.before) {
        const std::string before = c.before;
        // rfind with a start position of 0 is a starts-with test against the user's first line.
        EXPECT_EQ(text.rfind(before.substr(0, before.find('\n')), 0), 0u) << "the user's lines stay first:\n" << text;
    }
    // A second run changes nothing.
    ASSERT_TRUE(ensureSyncIgnore(dir.path()));
    EXPECT_EQ(readText(ignore), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncIgnoreFile,
    ::testing::Values(IgnoreCase{"not shared", false, nullptr, false},
                      IgnoreCase{"shared, no .stignore", true, nullptr, false},
                      IgnoreCase{"shared, the user's lines without a final line break", true, "*.bak\n(?d).DS_Store", true},
                      IgnoreCase{"shared, one of ours already there", true, "// mine\n(?d).bramwick.lock\n*.tmp\n", true}));

// mkfifo makes a named pipe called .stignore, which is not a regular file. ensureSyncIgnore
// reports failure and does not replace it with a file.
TEST(SyncIgnore, AStignoreThatIsNoPlainFileIsLeftAlone) {
    archive_test::app();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/.stfolder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/.stignore").constData(), 0600), 0);
    EXPECT_FALSE(ensureSyncIgnore(dir.path()));
    EXPECT_FALSE(QFileInfo(dir.path() + "/.stignore").isFile());
}

// Opening a root that holds .stfolder writes .stignore, including the line for the lock file.
TEST(SyncIgnore, OpeningASharedArchiveWritesIt) {
    archive_test::app();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/.stfolder");
    AppStore store(AppStore::StartUp::none);
    store.openFolder(dir.path());
    EXPECT_NE(readText(dir.path() + "/.stignore").find("(?d).bramwick.lock\n"), std::string::npos);
}

namespace {

// otherHost writes a foreign host and machine id, holderRunning picks a live or a gone process id,
// and taken says whether a new MemberLock gets the lock.
struct LockCase {
    const char *what;
    bool otherHost;
    bool holderRunning;
    bool taken;
};

void PrintTo(const LockCase &c, std::ostream *os) { *os << c.what; }

class LeftLock : public ::testing::TestWithParam<LockCase> {};

}  // namespace

// A lock file as another process wrote it a moment ago: process id, program, host, machine id.
TEST_P(LeftLock, IsTakenOverOnlyWhenItsHolderCannotHoldIt) {
    archive_test::app();
    const LockCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + MemberLock::fileName;
    // A holder that is surely running (this process, through QLockFile itself) or surely not (a
    // pid beyond pid_max).
    QLockFile running(path);
    qint64 pid = 4194304 + 17;
    QString host = QSysInfo::machineHostName();
    // The only live holder on this computer is a real QLockFile held by this process. Every other
    // case writes the lock file by hand, in the four-line layout described above.
    if (c.holderRunning && !c.otherHost) {
        ASSERT_TRUE(running.tryLock(0));
        pid = QCoreApplication::applicationPid();
    } else {
        if (c.otherHost) host = QStringLiteral("consultant-laptop-2");
        const QByteArray machine = c.otherHost ? QByteArray("0123456789abcdef0123456789abcdef") : QSysInfo::machineUniqueId();
        // For the foreign holder the live pid is written, so only the host and machine id set it
        // apart. For the gone holder on this computer the out-of-range pid is written, with the
        // local host and machine id.
        writeText(path, std::to_string(c.holderRunning ? QCoreApplication::applicationPid() : pid) + "\n" +
                            QCoreApplication::applicationName().toStdString() + "\n" + host.toStdString() + "\n" +
                            machine.toStdString() + "\n");
        if (c.holderRunning) pid = QCoreApplication::applicationPid();
    }
    // holder() must read back the pid and host as they were written, and elsewhere() is true only
    // for the foreign host and machine.
    const auto holder = MemberLock::holder(dir.path());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, pid);
    EXPECT_EQ(holder->host, host);
    EXPECT_EQ(holder->elsewhere(), c.otherHost);
    // Built with 0, the lock must be refused while this process's own QLockFile holds it, and
    // taken over from a gone or foreign holder; problem() explains a mismatch.
    const MemberLock lock(dir.path(), 0);
    EXPECT_EQ(lock.locked(), c.taken) << lock.problem().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Holders, LeftLock,
    ::testing::Values(LockCase{"this computer, holder running", false, true, false},
                      LockCase{"this computer, holder gone", false, false, true},
                      // Synchronised from another computer: it guards nothing here.
                      LockCase{"another computer", true, true, true}));
