// A writer killed at any step of a record write leaves only whole files, and the next load removes
// what it left behind.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "ArchiveTestSupport.h"
#include "Model/AppStore.h"
#include "Model/AtomicWrite.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"

namespace {

const char *kFolderEnv = "BW_CRASH_WRITER_DIR";
const char *kKillAtEnv = "BW_CRASH_WRITER_KILL_AT";  // "<write number> <step>"

// Each round of the writer writes the three record files in this order, so write number n goes to
// kRecordFiles[n % 3] and holds round n / 3.
const char *const kRecordFiles[] = {"profile.json", "application.json", "case.json"};

long killWrite = -1;
int killStep = -1;
long writesStarted = 0;

void killAtChosenStep(AtomicWriteStep step) {
    if (step == AtomicWriteStep::created) ++writesStarted;
    if (writesStarted - 1 == killWrite && int(step) == killStep) ::kill(::getpid(), SIGKILL);
}

// The round number a record file holds, as written below.
long roundOf(const QString &name, const std::string &text) {
    if (name == "profile.json") {
        auto p = decodeProfile(text);
        return p ? std::stol(p->displayName.substr(p->displayName.rfind(' ') + 1)) : -1;
    }
    if (name == "application.json") {
        auto a = decodeApplication(text);
        return a ? std::stol(a->funds) : -1;
    }
    auto c = decodeCaseFile(text);
    return c ? long(c->members.size()) - 1 : -1;
}

QStringList temporariesIn(const QString &folder) {
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(".bwtmp-")) found << name;
    return found;
}

void backdate(const QString &folder, const QStringList &names) {
    for (const QString &name : names) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
}

} // namespace

// Runs only inside the child processes started below: writes rounds of records, each round with a
// different and growing payload, and kills itself at the chosen step of the chosen write.
TEST(CrashWriter, WritesUntilKilled) {
    const QByteArray dir = qgetenv(kFolderEnv);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the writer child";
    archive_test::app();
    std::sscanf(qgetenv(kKillAtEnv).constData(), "%ld %d", &killWrite, &killStep);
    setAtomicWriteObserver(killAtChosenStep);
    const QString caseFolder = QString::fromUtf8(dir);
    const QString member = caseFolder + "/张三";
    QDir().mkpath(member);
    ClientProfile profile = demoProfile();
    VisaApplication application = demoApplication();
    CaseFile caseFile;
    for (long round = 0; round <= killWrite / 3; ++round) {
        profile.displayName = "张三 " + std::to_string(round);
        if (round % 2 == 0) profile.employment.push_back(EmploymentEntry{});
        application.funds = std::to_string(round);
        application.extraForms.assign(size_t(round % 50), std::string(200, 'x'));
        caseFile.members.assign(size_t(round + 1), MemberRecord{"张三", MemberRole::principal});
        ASSERT_TRUE(AppStore::saveProfile(profile, member));
        ASSERT_TRUE(AppStore::saveApplication(application, member));
        ASSERT_TRUE(AppStore::saveCaseFile(caseFile, caseFolder));
    }
    FAIL() << "the writer was not killed";
}

TEST(CrashSafety, WriterKilledAtEveryStepLeavesWholeFilesAndNoTemporaries) {
    archive_test::app();
    const AtomicWriteStep steps[] = {AtomicWriteStep::created, AtomicWriteStep::halfWritten,
                                     AtomicWriteStep::written, AtomicWriteStep::synced,
                                     AtomicWriteStep::renamed};
    // Writes of each record file, first and later rounds.
    for (long write : {3L, 4L, 5L, 9L, 13L, 17L}) {
        for (AtomicWriteStep step : steps) {
            SCOPED_TRACE("killed at write " + std::to_string(write) + ", step " + std::to_string(int(step)));
            QTemporaryDir dir;
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kFolderEnv, dir.path());
            env.insert(kKillAtEnv, QString("%1 %2").arg(write).arg(int(step)));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CrashWriter.*"});
            ASSERT_TRUE(child.waitForStarted());
            ASSERT_TRUE(child.waitForFinished(60000));
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

            const QString memberFolder = dir.filePath("张三");
            const QString killedIn = kRecordFiles[write % 3] == std::string("case.json") ? dir.path() : memberFolder;
            const QStringList leftBehind = temporariesIn(killedIn);
            // Killed before the rename: its temporary is there; after it: none.
            EXPECT_EQ(leftBehind.size(), step == AtomicWriteStep::renamed ? 0 : 1);

            // A fresh temporary may belong to a running writer: a load leaves it alone.
            ASSERT_TRUE(AppStore::loadCase(dir.path()).has_value());
            EXPECT_EQ(temporariesIn(killedIn), leftBehind);

            // Later (the next start of the app) it is stale, and the load removes it.
            backdate(killedIn, leftBehind);
            const auto loaded = AppStore::loadCase(dir.path());
            ASSERT_TRUE(loaded.has_value());
            EXPECT_EQ(temporariesIn(dir.path()), QStringList{});
            EXPECT_EQ(temporariesIn(memberFolder), QStringList{});

            // Every record file is whole and holds the last round written completely to it.
            const long killedRound = write / 3;
            for (int i = 0; i < 3; ++i) {
                const QString name = kRecordFiles[i];
                const QString folder = name == "case.json" ? dir.path() : memberFolder;
                long expected = (i < write % 3 || (i == write % 3 && step == AtomicWriteStep::renamed))
                                    ? killedRound
                                    : killedRound - 1;
                EXPECT_EQ(roundOf(name, archive_test::readText(folder + "/" + name)), expected)
                    << name.toStdString();
            }
            EXPECT_EQ(QDir(memberFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{"application.json", "profile.json"}));
        }
    }
}

TEST(StaleTemporaries, OnlyOldFilesOfTheWritersOwnPatternAreRemoved) {
    archive_test::app();
    QTemporaryDir dir;
    const QStringList stale = {".profile.json.bwtmp-0123456789ab", ".IMM5257-3.pdf.tmp-a1b2c3d4e5f6",
                               "application.json.Ab12Cd", "IMM5257.values.json.x1Y2z3"};
    const QStringList kept = {"notes.json.backup", ".profile.json.bwtmp-short", "profile.json", "photo.jpg.Ab12Cd",
                              ".case.json.bwtmp-0123456789AB"};
    for (const QString &name : stale + kept) ASSERT_TRUE(archive_test::writeText(dir.filePath(name), "x"));
    const QString young = ".case.json.bwtmp-ffffffffffff";
    ASSERT_TRUE(archive_test::writeText(dir.filePath(young), "x"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(".folder.json.bwtmp-000000000000")));
    backdate(dir.path(), stale + kept);

    EXPECT_EQ(removeStaleTemporaries(dir.path()), stale.size());
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = kept + QStringList{young, ".folder.json.bwtmp-000000000000"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}
