// One archive shared between two computers through Syncthing: two real instances on 127.0.0.1
// share the archive folder; the same member is edited on both while the link is paused; once it
// is resumed the conflict copy arrives, the member is marked, the merge proposal holds both
// changes, and after resolving both sides hold both changes. Skipped without syncthing.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "ArchiveTestSupport.h"
#include "Import/ConflictMerge.h"
#include "Model/AppStore.h"
#include "Model/AtomicWrite.h"
#include "Model/ConflictCopy.h"
#include "Model/ConflictResolution.h"
#include "Model/MemberFiles.h"
#include "Model/RecordJSON.h"
#include "Model/SyncIgnore.h"
#include "Views/Sidebar/CaseTreeModel.h"
#include "support/SyncthingInstance.h"

using archive_test::readText;
using syncthing_test::Instance;
using syncthing_test::Reply;

namespace {

const QString kFolder = QStringLiteral("bramwick-archive");

// Each instance knows the other at its explicit address and shares its archive folder with it.
void share(Instance &self, Instance &other, const QString &archive) {
    const Reply device = self.call("PUT", QStringLiteral("/rest/config/devices/") + other.deviceId(),
                                   {{"deviceID", other.deviceId().toStdString()},
                                    {"name", "other"},
                                    {"addresses", {other.listenAddress().toStdString()}}});
    ASSERT_EQ(device.status, 200) << device.raw.toStdString();
    const Reply folder = self.call("PUT", QStringLiteral("/rest/config/folders/") + kFolder,
                                   {{"id", kFolder.toStdString()},
                                    {"label", "Bramwick"},
                                    {"path", archive.toStdString()},
                                    {"type", "sendreceive"},
                                    {"rescanIntervalS", 3600},
                                    {"fsWatcherEnabled", false},
                                    {"devices", {{{"deviceID", self.deviceId().toStdString()}},
                                                 {{"deviceID", other.deviceId().toStdString()}}}}});
    ASSERT_EQ(folder.status, 200) << folder.raw.toStdString();
}

void setPaused(Instance &self, const Instance &other, bool paused) {
    const Reply r = self.call("PATCH", QStringLiteral("/rest/config/devices/") + other.deviceId(), {{"paused", paused}});
    ASSERT_EQ(r.status, 200) << r.raw.toStdString();
}

// The folder scanned now (the call answers when the scan is done).
void scan(Instance &self) {
    const Reply r = self.call("POST", QStringLiteral("/rest/db/scan?folder=") + kFolder, nullptr, 60000);
    ASSERT_EQ(r.status, 200) << r.raw.toStdString();
}

QStringList conflictNames(const QString &folder) {
    QStringList names;
    for (const ConflictCopy &c : conflictCopiesIn(folder, isMergedMemberFile)) names << QFileInfo(c.path).fileName();
    return names;
}

// One profile change written through the store, as the member screen writes it.
void edit(AppStore &store, const QString &member, void (*change)(ClientProfile &)) {
    const QString caseFolder = QFileInfo(member).path();
    ClientProfile p = store.memberProfile(caseFolder, member);
    change(p);
    ASSERT_TRUE(store.updateMemberProfile(p, caseFolder, member))
        << member.toStdString() << ": " << lastWriteProblem().toStdString() << " / "
        << (store.cases().empty() ? std::string("no case loaded") : store.cases()[0].members.empty() ? std::string("no member loaded")
                                                                     : store.cases()[0].members[0].problem.toStdString());
}

}  // namespace

TEST(SyncthingShare, BothComputersChangesToOneMemberSurviveTheConflict) {
    archive_test::app();
    if (syncthing_test::executable().isEmpty())
        GTEST_SKIP() << "syncthing is not installed (Debian package syncthing, which scripts/setup.sh installs): "
                        "the two-computer sharing test cannot run";
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(std::chrono::seconds(90));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString archiveA = work.path() + "/a/客户档案", archiveB = work.path() + "/b/客户档案";
    QDir().mkpath(archiveA);
    QDir().mkpath(archiveB);

    // Computer A's archive with one member.
    AppStore storeA(AppStore::StartUp::none);
    storeA.openFolder(archiveA);
    ClientProfile person;
    person.displayName = "王芳";
    person.name = {"WANG", "FANG"};
    const QString memberA = *storeA.createCase(person, VisaApplication{}, false);
    const QString relative = QDir(archiveA).relativeFilePath(memberA);
    const QString memberB = archiveB + "/" + relative;

    Instance a(work.path() + "/a/syncthing"), b(work.path() + "/b/syncthing");
    ASSERT_TRUE(a.start(deadline)) << a.why().toStdString();
    ASSERT_TRUE(b.start(deadline)) << b.why().toStdString();
    share(a, b, archiveA);
    share(b, a, archiveB);
    std::vector<Instance *> both{&a, &b};
    // Every file of the case on B, case.json too: a member whose case.json has not arrived is not
    // yet one B's app can write.
    const auto inSync = [&] {
        const QString caseA = QFileInfo(memberA).path(), caseB = QFileInfo(memberB).path();
        return QFileInfo::exists(memberB + "/profile.json") && QFileInfo::exists(caseB + "/case.json") &&
               readText(memberB + "/profile.json") == readText(memberA + "/profile.json") &&
               readText(memberB + "/application.json") == readText(memberA + "/application.json") &&
               readText(caseB + "/case.json") == readText(caseA + "/case.json");
    };
    ASSERT_TRUE(syncthing_test::waitUntil(inSync, both, deadline)) << "the archive never reached B:\n" << b.log().toStdString();

    // Both apps open the shared archive: each names its machine-local files in .stignore, and
    // Syncthing takes them.
    storeA.reload();
    AppStore storeB(AppStore::StartUp::none);
    storeB.openFolder(archiveB);
    for (Instance *side : both) {
        const Reply ignores = side->call("GET", QStringLiteral("/rest/db/ignores?folder=") + kFolder);
        ASSERT_EQ(ignores.status, 200);
        const auto lines = ignores.body.value("ignore", nlohmann::json::array());
        for (const QString &line : syncIgnoreLines()) {
            if (line.startsWith(QLatin1String("//"))) continue;
            EXPECT_NE(std::find(lines.begin(), lines.end(), line.toStdString()), lines.end()) << line.toStdString();
        }
    }

    // Apart: A adds the e-mail address, B the UCI. B's edit is the later one.
    setPaused(a, b, true);
    setPaused(b, a, true);
    edit(storeA, memberA, [](ClientProfile &p) { p.email = "wang.fang@example.com"; });
    {
        QFile f(memberA + "/profile.json");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    edit(storeB, memberB, [](ClientProfile &p) { p.uci = "1122334455"; });
    scan(a);
    scan(b);
    setPaused(a, b, false);
    setPaused(b, a, false);

    const auto conflictArrived = [&] {
        return conflictNames(memberA).size() == 1 && conflictNames(memberB) == conflictNames(memberA) &&
               readText(memberA + "/profile.json") == readText(memberB + "/profile.json");
    };
    ASSERT_TRUE(syncthing_test::waitUntil(conflictArrived, both, deadline))
        << "no conflict copy on both sides: A " << conflictNames(memberA).join(", ").toStdString() << "; B "
        << conflictNames(memberB).join(", ").toStdString();

    // A loads the archive: the member is marked and the proposal holds both changes.
    storeA.reload();
    ASSERT_EQ(storeA.cases().size(), 1u);
    const MemberItem member = storeA.cases()[0].members.at(0);
    ASSERT_EQ(member.conflicts.size(), 1u);
    EXPECT_EQ(member.conflicts[0].originalName, "profile.json");
    EXPECT_EQ(member.conflicts[0].tool, SyncTool::syncthing);
    CaseTreeModel sidebar(&storeA);
    const QModelIndex caseRow = sidebar.index(0, 0);
    EXPECT_EQ(sidebar.data(sidebar.index(0, 0, caseRow), CaseTreeModel::ConflictRole).toString(), "有冲突");

    QString problem;
    const ConflictFiles seen = readConflictFiles(member.conflicts[0], problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const ConflictMergeRead read = proposeMerge(MergedFileKind::profile, seen.current.toStdString(), seen.copy.toStdString(),
                                                seen.copyModified > seen.currentModified);
    ASSERT_TRUE(read.merge) << read.problem.toStdString();
    const auto text = mergedText(*read.merge, std::vector<MergeChoice>(read.merge->fields.size()), problem);
    ASSERT_TRUE(text) << problem.toStdString();
    const auto proposal = decodeProfile(*text);
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->email, "wang.fang@example.com");
    EXPECT_EQ(proposal->uci, "1122334455");

    // Resolved on A; after the next sync both sides hold both changes and no copy.
    ASSERT_EQ(storeA.resolveConflict(member.conflicts[0], seen, QByteArray::fromStdString(*text)).toStdString(), "");
    scan(a);
    const auto resolvedEverywhere = [&] {
        return conflictNames(memberA).isEmpty() && conflictNames(memberB).isEmpty() &&
               readText(memberB + "/profile.json") == *text;
    };
    ASSERT_TRUE(syncthing_test::waitUntil(resolvedEverywhere, both, deadline))
        << "B did not get the merge: " << readText(memberB + "/profile.json");
    for (const QString &m : {memberA, memberB}) {
        const auto p = readMemberProfile(m);
        ASSERT_TRUE(p) << m.toStdString();
        EXPECT_EQ(p->email, "wang.fang@example.com") << m.toStdString();
        EXPECT_EQ(p->uci, "1122334455") << m.toStdString();
    }
    storeB.reload();
    EXPECT_TRUE(storeB.cases().at(0).members.at(0).conflicts.empty());
    std::printf("[Syncthing] two instances, conflict and merge in %.1f s\n", double(clock.elapsed()) / 1000.0);
}
