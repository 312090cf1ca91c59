// bramwick-cli fill, import-pdf and import-json on the members of a sample archive, as a
// consultant runs them over a whole archive from a shell.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>

#include "ArchiveTestSupport.h"
#include "Forms/FormValues.h"
#include "Forms/MemberForms.h"
#include "Model/AtomicWrite.h"
#include "Model/AppStore.h"
#include "Model/MemberFiles.h"
#include "Model/MemberLock.h"
#include "Model/RecordHistory.h"

using nlohmann::json;

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

class MemberCli : public ::testing::Test {
protected:
    void SetUp() override {
        archive_test::app();
        ASSERT_TRUE(home.isValid());
        const CliRun cases = run({"cases"});  // a first start makes the sample cases
        ASSERT_EQ(cases.status, 0) << cases.err;
        archive = home.path() + "/data/Bramwick/客户档案";
        ASSERT_TRUE(QDir(archive + "/C11-张三家庭/张三").exists());
    }

    // `extra`: further NAME=VALUE entries of the environment.
    CliRun run(const QStringList &args, const QByteArray &input = {}, const QStringList &extra = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : extra) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/bramwick-cli", args);
        p.waitForStarted();
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000)) << "bramwick-cli did not finish";
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
                p.readAllStandardError().toStdString()};
    }

    QProcess *startCli(const QStringList &args) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationDirPath() + "/bramwick-cli", args);
        return p;
    }

    // A member folder with default records, as "添加成员" leaves it.
    QString emptyMember(const QString &name) {
        const QString folder = archive + "/TRV-王五/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(AppStore::saveProfile(ClientProfile{}, folder));
        EXPECT_TRUE(AppStore::saveApplication(VisaApplication{}, folder));
        return folder;
    }

    QTemporaryDir home;
    QString archive;
};

TEST_F(MemberCli, FillWritesTheNextVersionOfTheMembersFormAndPrintsTheCheck) {
    const QString work = archive + "/C11-张三家庭/张三", visit = archive + "/C11-张三家庭/李梅";
    struct Case {
        QStringList args;
        const char *output;
    };
    const Case cases[] = {
        {{"fill", work}, "IMM1295_ZHANG_v1.pdf"},
        {{"fill", work}, "IMM1295_ZHANG_v2.pdf"},
        {{"fill", visit}, "IMM5257_LI_v1.pdf"},
        {{"fill", visit, "IMM1295"}, "IMM1295_LI_v1.pdf"},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json j = json::parse(r.out);
        for (const char *key : {"output", "missing", "format_err", "report", "full"})
            EXPECT_TRUE(j.contains(key)) << key;
        const QString output = QString::fromStdString(j["output"].get<std::string>());
        EXPECT_TRUE(output.endsWith(QString::fromUtf8("/") + c.output)) << output.toStdString();
        EXPECT_TRUE(QFileInfo::exists(output));
        EXPECT_TRUE(j["missing"].is_array());
    }

    const CliRun unknown = run({"fill", work, "IMM9999"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("IMM9999"), std::string::npos) << unknown.err;
    const CliRun gone = run({"fill", archive + "/no-such-member"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_FALSE(gone.err.empty());
    EXPECT_EQ(run({"fill"}).status, 2);
    EXPECT_EQ(run({"fill", work, "IMM5257", "extra"}).status, 2);
}

TEST_F(MemberCli, ImportPdfBringsAFilledFormIntoAnotherMember) {
    const CliRun filled = run({"fill", archive + "/C11-张三家庭/张三"});
    ASSERT_EQ(filled.status, 0) << filled.err;
    const QString pdf = QString::fromStdString(json::parse(filled.out)["output"].get<std::string>());
    const QString member = emptyMember("导入");

    const CliRun r = run({"import-pdf", member, pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["form"], "IMM1295");
    EXPECT_GT(j["formValues"].get<int>(), 0);
    const auto changed = j["profile"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(changed.begin(), changed.end(), "name.family"), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "passport.number"), changed.end());
    const auto profile = readMemberProfile(member);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name.family, "ZHANG");
    EXPECT_EQ(profile->dob, "1985-06-15");
    const auto application = readMemberApplication(member);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->kind, ApplicationKind::visit);  // the member's own kind stays
    EXPECT_EQ(application->lmia, "A9999999");
    EXPECT_TRUE(QFileInfo::exists(member + "/IMM1295.values.json"));

    // Again: nothing left to change in the records.
    const CliRun again = run({"import-pdf", member, pdf});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(json::parse(again.out)["profile"].empty()) << again.out;
}

TEST_F(MemberCli, ImportsThatFailWriteNothing) {
    const QString member = emptyMember("空");
    const std::string profileBefore = archive_test::readText(member + "/profile.json");
    const QString badJson = home.path() + "/bad.json";
    archive_test::writeText(badJson, R"({"familyName": 5})");
    struct Case {
        QStringList args;
        const char *message;
        QByteArray input;
    };
    const Case cases[] = {
        {{"import-pdf", member, QStringLiteral(BW_FIXTURES_DIR) + "/import/other_form.pdf"},
         "认不出这是哪张表（字段对不上已支持的 IMM 5257 / IMM 1295）。", {}},
        {{"import-pdf", member, home.path() + "/missing.pdf"}, "文件不存在", {}},
        {{"import-json", member, badJson}, "JSON 解析失败：", {}},
        {{"import-json", member, "-"}, "JSON 解析失败：", "not json"},
        {{"import-json", member, home.path() + "/missing.json"}, "文件不存在", {}},
        {{"import-json", archive + "/nobody", badJson}, "文件夹不存在", {}},
        {{"import-json", member, home.path()}, "是文件夹，不是文件", {}},
        {{"import-pdf", member, home.path()}, "是文件夹，不是 PDF 文件", {}},
        {{"import-pdf", member, badJson}, "不是 PDF 文件", {}},
        {{"questionnaire", member, badJson}, "不是 PDF 文件", {}},
        {{"fill", badJson}, "不是文件夹", {}},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(archive_test::readText(member + "/profile.json"), profileBefore);
        EXPECT_FALSE(QFileInfo::exists(member + "/IMM5257.values.json"));
        EXPECT_FALSE(QFileInfo::exists(member + "/IMM1295.values.json"));
    }
    EXPECT_EQ(run({"import-json", member}).status, 2);
    EXPECT_EQ(run({"import-pdf"}).status, 2);
}

TEST_F(MemberCli, ImportJsonFromStandardInputMergesAndReportsTheChanges) {
    const QString member = emptyMember("粘贴");
    const CliRun r = run({"import-json", member, "-"},
                         "```json\n{\"familyName\":\"CHEN\",\"givenName\":\"EMILY\","
                         "\"application\":{\"purpose\":\"Tourism\"}}\n```\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["profile"], json::parse(R"(["displayName","name.family","name.given"])"));
    EXPECT_EQ(j["application"], json::parse(R"(["purpose"])"));
    EXPECT_EQ(readMemberProfile(member)->displayName, "CHEN EMILY");
    EXPECT_EQ(readMemberApplication(member)->purpose, "Tourism");

    // A text of application fields only leaves the profile as it is, the member's "no" to the
    // two switches included.
    ClientProfile applyingElsewhere = *readMemberProfile(member);
    applyingElsewhere.sameAsCOR = false;
    applyingElsewhere.residentialSameAsMailing = false;
    ASSERT_TRUE(AppStore::saveProfile(applyingElsewhere, member));
    const CliRun onlyTrip = run({"import-json", member, "-"}, R"({"application": {"funds": "9000"}, "sameAsCOR": null})");
    ASSERT_EQ(onlyTrip.status, 0) << onlyTrip.err;
    const json changed = json::parse(onlyTrip.out);
    EXPECT_EQ(changed["profile"], json::array());
    EXPECT_EQ(changed["application"], json::parse(R"(["funds"])"));
    EXPECT_EQ(*readMemberProfile(member), applyingElsewhere);
}

// Fills of one member's form at the same moment (two windows, the app and the command line) each
// write a version of their own; none replaces another.
TEST_F(MemberCli, ConcurrentFillsWriteDistinctVersions) {
    const QString member = archive + "/TRV-王五/王五";
    std::vector<std::unique_ptr<QProcess>> fills;
    for (int i = 0; i < 4; ++i) fills.emplace_back(startCli({"fill", member}));
    std::set<std::string> outputs;
    for (auto &p : fills) {
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        outputs.insert(json::parse(p->readAllStandardOutput().toStdString())["output"].get<std::string>());
    }
    EXPECT_EQ(outputs.size(), 4u);
    for (const std::string &out : outputs) EXPECT_GT(QFileInfo(QString::fromStdString(out)).size(), 100000) << out;
}

// An import reads, merges and writes under the member's lock: a change made while it waits for
// the lock is merged, not lost.
TEST_F(MemberCli, AnImportWaitsForTheMembersLockAndKeepsWhatChangedMeanwhile) {
    const QString member = emptyMember("等待");
    auto lock = std::make_unique<MemberLock>(member, 1000);
    ASSERT_TRUE(lock->locked());
    std::unique_ptr<QProcess> import(startCli({"import-json", member, "-"}));
    import->write("{\"familyName\":\"CHEN\"}");
    import->closeWriteChannel();
    EXPECT_FALSE(import->waitForFinished(700)) << "the import did not wait for the lock";
    ClientProfile meanwhile = *readMemberProfile(member);
    meanwhile.email = "chen@example.com";
    ASSERT_TRUE(AppStore::saveProfile(meanwhile, member));
    lock.reset();
    ASSERT_TRUE(import->waitForFinished(60000));
    ASSERT_EQ(import->exitCode(), 0) << import->readAllStandardError().toStdString();
    const ClientProfile after = *readMemberProfile(member);
    EXPECT_EQ(after.name.family, "CHEN");
    EXPECT_EQ(after.email, "chen@example.com");

    // Two imports at once both land.
    std::unique_ptr<QProcess> a(startCli({"import-json", member, "-"})), b(startCli({"import-json", member, "-"}));
    a->write("{\"givenName\":\"EMILY\"}");
    a->closeWriteChannel();
    b->write("{\"application\":{\"purpose\":\"Tourism\"}}");
    b->closeWriteChannel();
    ASSERT_TRUE(a->waitForBytesWritten(10000) || a->bytesToWrite() == 0);
    ASSERT_TRUE(b->waitForBytesWritten(10000) || b->bytesToWrite() == 0);
    ASSERT_TRUE(a->waitForFinished(60000) && b->waitForFinished(60000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    EXPECT_EQ(readMemberProfile(member)->name.given, "EMILY");
    EXPECT_EQ(readMemberApplication(member)->purpose, "Tourism");
}

// A member folder without record files is a member with default records, as in the app; a record
// file that does not read is refused and left as it is.
TEST_F(MemberCli, MissingRecordFilesAreDefaultsAndBrokenOnesAreRefused) {
    const QString bare = archive + "/TRV-王五/新成员";
    ASSERT_TRUE(QDir().mkpath(bare));
    const CliRun imported = run({"import-json", bare, "-"}, "{\"familyName\":\"LIN\"}");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(readMemberProfile(bare)->name.family, "LIN");
    ASSERT_TRUE(QFile::remove(bare + "/profile.json"));
    QFile::remove(bare + "/application.json");  // written only when the import changed it
    const CliRun filled = run({"fill", bare});
    EXPECT_EQ(filled.status, 0) << filled.err;

    const QString broken = emptyMember("损坏");
    ASSERT_TRUE(archive_test::writeText(broken + "/profile.json", "{\"displayName\": "));
    for (const QStringList &args : {QStringList{"fill", broken}, QStringList{"import-json", broken, "-"}}) {
        const CliRun r = run(args, "{\"familyName\":\"X\"}");
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("profile.json 无法读取"), std::string::npos) << r.err;
        EXPECT_EQ(archive_test::readText(broken + "/profile.json"), "{\"displayName\": ");
    }
}

// What a batch script relies on: usage on request, a lost answer is a failure, incomplete forms
// can fail the command, form ids in any letter case.
TEST_F(MemberCli, ExitStatusesABatchCanTrust) {
    const QString member = archive + "/TRV-王五/王五";
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: bramwick-cli"), std::string::npos);
    EXPECT_NE(help.out.find("IMM5257"), std::string::npos);

    auto full = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    full->setProcessEnvironment(env);
    full->setStandardOutputFile("/dev/full");
    full->start(QCoreApplication::applicationDirPath() + "/bramwick-cli", {"fill", member});
    ASSERT_TRUE(full->waitForFinished(120000));
    EXPECT_EQ(full->exitCode(), 1);
    EXPECT_NE(full->readAllStandardError().toStdString().find("无法写出结果"), std::string::npos);

    const CliRun incomplete = run({"fill", "--require-complete", member, "imm5257"});
    EXPECT_EQ(incomplete.status, 3) << incomplete.err;
    EXPECT_FALSE(json::parse(incomplete.out)["missing"].empty());
    const CliRun plain = run({"fill", member, "Imm5257"});
    EXPECT_EQ(plain.status, 0) << plain.err;
}

// An import that would make the member somebody else is refused and lists the differences, unless
// --replace-identity; every import keeps the records it replaces, and restore brings them back.
TEST_F(MemberCli, ImportsNeverSilentlyReplaceWhoTheMemberIs) {
    const QString member = archive + "/TRV-王五/王五";
    const ClientProfile before = *readMemberProfile(member);
    const std::string profileText = archive_test::readText(member + "/profile.json");
    const QByteArray other = "{\"familyName\":\"CHEN\",\"dob\":\"1970-01-01\",\"email\":\"c@example.com\"}";

    const CliRun refused = run({"import-json", member, "-"}, other);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("name.family: " + before.name.family + " → CHEN"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("dob: " + before.dob + " → 1970-01-01"), std::string::npos) << refused.err;
    EXPECT_EQ(archive_test::readText(member + "/profile.json"), profileText);  // nothing written

    // The same person's data goes in; the records before it are kept.
    const CliRun same = run({"import-json", member, "-"}, "{\"email\":\"wang@example.com\"}");
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(recordSnapshots(member).size(), 1);

    const CliRun replaced = run({"import-json", "--replace-identity", member, "-"}, other);
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(readMemberProfile(member)->name.family, "CHEN");
    EXPECT_EQ(recordSnapshots(member).size(), 2);

    // restore 2 goes back to before both imports (the replaced records are kept as well).
    const CliRun restored = run({"restore", member, "2"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(archive_test::readText(member + "/profile.json"), profileText);
    EXPECT_EQ(recordSnapshots(member).size(), 3);
    EXPECT_EQ(run({"restore", member, "9"}).status, 1);

    // No more than 20 copies are kept.
    for (int i = 0; i < 22; ++i) ASSERT_TRUE(keepRecordsBeforeChange(member));
    EXPECT_EQ(recordSnapshots(member).size(), kKeptRecordSnapshots);
}

// answer sets the form's own questions, each checked; one that does not fit writes nothing.
TEST_F(MemberCli, AnswersAreCheckedAgainstTheFormsQuestions) {
    const QString member = emptyMember("答题");
    const std::string pd = "form1.Page1.PersonalDetails.";
    const std::string signed_ = "form1.Page3.Signature.C1CertificateIssueDate";
    const CliRun ok = run({"answer", member, "imm5257", "form1.Page3.Signature.Consent0.Choice=yes",
                           QString::fromStdString(signed_ + "=2026-12-01")});
    ASSERT_EQ(ok.status, 0) << ok.err;
    const FormValues stored = loadFormValues(member, "IMM5257");
    EXPECT_EQ(stored.at("form1.Page3.Signature.Consent0.Choice"), "Y");
    EXPECT_EQ(stored.at(signed_), "2026-12-01");

    struct Bad {
        std::string answer;
        const char *message;
    } bad[] = {
        {signed_ + "=2026-02-30", "YYYY-MM-DD"},
        {"form1.Page3.Signature.Consent0.Choice=maybe", "Y 或 N"},
        {"form1.Page9.Nothing=x", "不是 IMM5257 的问题"},
        {pd + "Name.FamilyName=WANG", "由申请人资料"},
        {pd + "PreviousCOR.Row2.Country=China", "由申请人资料"},
    };
    for (const auto &b : bad) {
        const CliRun r = run({"answer", member, "IMM5257", "form1.Page3.Signature.Consent0.Choice=no",
                              QString::fromStdString(b.answer)});
        EXPECT_EQ(r.status, 1) << b.answer;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
        EXPECT_EQ(loadFormValues(member, "IMM5257"), stored) << "nothing written for " << b.answer;
    }
    EXPECT_EQ(run({"answer", member, "IMM5257", "no-equals-sign"}).status, 2);
    // An empty value clears the answer.
    ASSERT_EQ(run({"answer", member, "IMM5257", QString::fromStdString(signed_ + "=")}).status, 0);
    EXPECT_EQ(loadFormValues(member, "IMM5257").count(signed_), 0u);
}

}  // namespace

// ---- hostile archives: nothing outside the archive touched, no silent loss ----

namespace {

// The environment of a full disk for the change itself (writes to its temporaries fail).
QStringList fullDiskFor(const char *match) {
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    asan += QStringLiteral("%1verify_asan_link_order=0").arg(asan.isEmpty() ? "" : ":");
    return {QStringLiteral("LD_PRELOAD=") + BW_FAIL_WRITES_LIB, QStringLiteral("BW_FAIL_WRITES_MATCHING=") + match,
            QStringLiteral("ASAN_OPTIONS=") + asan};
}

std::map<QString, std::string> filesOf(const QString &folder) {
    std::map<QString, std::string> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = archive_test::readText(folder + "/" + name);
    return files;
}

}  // namespace

// A ".history" that is a link to somewhere else: no snapshot is made, pruned or restored through
// it, and the import does not go ahead.
TEST_F(MemberCli, AHistoryLinkLeadsNowhere) {
    const QString member = emptyMember("链接");
    QTemporaryDir elsewhere;
    for (int i = 0; i < 25; ++i) {
        const QString snapshot = elsewhere.path() + QStringLiteral("/2020010%1-000000-000").arg(i, 2, 10, QChar(u'0'));
        ASSERT_TRUE(QDir().mkpath(snapshot));
        archive_test::writeText(snapshot + "/profile.json", "{}");
    }
    ASSERT_TRUE(QFile::link(elsewhere.path(), member + "/.history"));
    const auto before = filesOf(member);

    const CliRun imported = run({"import-json", member, "-"}, "{\"familyName\":\"LIN\"}");
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find(".history 不是普通文件夹"), std::string::npos) << imported.err;
    const CliRun restored = run({"restore", member, "1"});
    EXPECT_EQ(restored.status, 1);
    const CliRun answered = run({"answer", member, "IMM5257", "form1.Page1.PersonalDetails.UCIClientID="});
    EXPECT_EQ(answered.status, 1) << answered.out;

    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 25);
    EXPECT_EQ(filesOf(member), before);
}

// Special files where records belong: no hang, no exhausted memory; the member or case is shown
// with the reason and nothing is written over it.
TEST_F(MemberCli, SpecialFilesAsRecordsAreReasonsNotHangs) {
    const QString fifoMember = emptyMember("管道");
    ASSERT_TRUE(QFile::remove(fifoMember + "/profile.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoMember + "/profile.json").constData(), 0644), 0);
    const QString zeroMember = emptyMember("零");
    ASSERT_TRUE(QFile::remove(zeroMember + "/application.json"));
    ASSERT_TRUE(QFile::link("/dev/zero", zeroMember + "/application.json"));
    // Both members listed in their case's case.json.
    json caseFile = json::parse(archive_test::readText(archive + "/TRV-王五/case.json"));
    caseFile["members"].push_back({{"folderName", "管道"}, {"role", "child"}});
    caseFile["members"].push_back({{"folderName", "零"}, {"role", "child"}});
    archive_test::writeText(archive + "/TRV-王五/case.json", caseFile.dump(2));
    const QString fifoCase = archive + "/管道案件";
    ASSERT_TRUE(QDir().mkpath(fifoCase));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoCase + "/case.json").constData(), 0644), 0);

    const CliRun cases = run({"cases", archive});
    ASSERT_EQ(cases.status, 0) << cases.err;
    bool sawCase = false;
    std::map<std::string, std::string> memberProblems;
    for (const json &c : json::parse(cases.out)) {
        if (c["folderName"] == "管道案件") {
            sawCase = true;
            EXPECT_NE(c.value("problem", "").find("不是普通文件"), std::string::npos) << c.dump();
        }
        for (const json &m : c["members"]) memberProblems[m["folderName"]] = m.value("problem", "");
    }
    EXPECT_TRUE(sawCase);
    EXPECT_NE(memberProblems["管道"].find("profile.json 不是普通文件"), std::string::npos);
    EXPECT_NE(memberProblems["零"].find("application.json 不是普通文件"), std::string::npos);
    EXPECT_EQ(memberProblems["张三"], "");

    for (const QString &member : {fifoMember, zeroMember}) {
        const CliRun r = run({"import-json", member, "-"}, "{\"familyName\":\"LIN\"}");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("不是普通文件"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(QFileInfo(zeroMember + "/application.json").isSymLink());

    // A pipe given as the PDF to read is refused, never opened and waited on.
    const QString fifoPdf = home.path() + "/export.pdf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPdf).constData(), 0644), 0);
    const QString member = archive + "/C11-张三家庭/张三";
    for (const QStringList &args : {QStringList{"import-pdf", member, fifoPdf}, QStringList{"questionnaire", member, fifoPdf}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("不是普通文件"), std::string::npos) << r.err;
    }
}

// The consultant's own answers in a values file that does not decode are never read as none:
// every command that would fill without them or write over them refuses, and the file stays.
TEST_F(MemberCli, AnUndecodableValuesFileIsRefusedNotReplaced) {
    const QString member = archive + "/C11-张三家庭/张三";
    const CliRun filled = run({"fill", member});
    ASSERT_EQ(filled.status, 0) << filled.err;
    const QString pdf = QString::fromStdString(json::parse(filled.out)["output"].get<std::string>());
    for (const char *bad : {R"({"form1.Page1.PersonalDetails.UCIClientID": 5})", R"({"form1.Page4.Consent0.Choice": "Y)"}) {
        archive_test::writeText(member + "/IMM1295.values.json", bad);
        for (const QStringList &args : {QStringList{"fill", member, "IMM1295"}, QStringList{"import-pdf", member, pdf},
                                        QStringList{"answer", member, "IMM1295", "form1.Page4.Consent0.Choice=Y"}}) {
            const CliRun r = run(args);
            EXPECT_EQ(r.status, 1) << args.join(' ').toStdString() << " " << bad;
            EXPECT_NE(r.err.find("IMM1295.values.json"), std::string::npos) << r.err;
            EXPECT_EQ(archive_test::readText(member + "/IMM1295.values.json"), bad);
        }
    }
}

// A disk that fills during an import: the command fails with the cause, and the member's
// records are all as before (never half an import).
TEST_F(MemberCli, AFullDiskLeavesTheMemberAsItWas) {
    const CliRun filled = run({"fill", archive + "/C11-张三家庭/张三"});
    ASSERT_EQ(filled.status, 0) << filled.err;
    const QString pdf = QString::fromStdString(json::parse(filled.out)["output"].get<std::string>());
    const QString member = emptyMember("满盘");
    const auto before = filesOf(member);
    struct Case {
        QStringList args;
        const char *failing;
        QByteArray input;
    };
    const Case cases[] = {
        {{"import-pdf", member, pdf}, "IMM1295.values.json", {}},
        {{"import-pdf", member, pdf}, "application.json", {}},
        {{"import-json", member, "-"}, "profile.json", R"({"familyName":"LIN"})"},
        {{"answer", member, "IMM5257", "form1.Page3.Signature.Consent0.Choice=Y"}, "IMM5257.values.json", {}},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args, c.input, fullDiskFor(c.failing));
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString() << " " << c.failing;
        EXPECT_NE(r.err.find("磁盘已满"), std::string::npos) << r.err;
        EXPECT_EQ(filesOf(member), before) << c.args.join(' ').toStdString() << " " << c.failing;
    }
}

// A member folder that is a link out of the archive (as `cases` flags it) is never read or
// written through by the member commands.
TEST_F(MemberCli, MemberCommandsRefuseAMemberLinkOutOfTheArchive) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(AppStore::saveProfile(ClientProfile{}, elsewhere.path()));
    const auto before = filesOf(elsewhere.path());
    const QString link = archive + "/TRV-王五/外部";
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    for (const QStringList &args : {QStringList{"import-json", link, "-"}, QStringList{"fill", link},
                                    QStringList{"answer", link, "IMM5257", "form1.Page3.Signature.Consent0.Choice=Y"},
                                    QStringList{"restore", link}}) {
        const CliRun r = run(args, "{\"familyName\":\"LIN\"}");
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("指向档案之外的链接"), std::string::npos) << r.err;
    }
    EXPECT_EQ(filesOf(elsewhere.path()), before);
}

// A form filled from a member and imported back into that member changes nothing: the form's
// words ("Male", "CHN (China)", an education row's yes) are taken as the member's own, and the
// member's list rows keep their ids.
TEST_F(MemberCli, AFormFilledFromAMemberImportsBackUnchanged) {
    for (const QString &member : {archive + "/C11-张三家庭/张三", archive + "/C11-张三家庭/李梅", archive + "/TRV-王五/王五"}) {
        const std::string profile = archive_test::readText(member + "/profile.json");
        const std::string application = archive_test::readText(member + "/application.json");
        const CliRun filled = run({"fill", member});
        ASSERT_EQ(filled.status, 0) << filled.err;
        const QString pdf = QString::fromStdString(json::parse(filled.out)["output"].get<std::string>());
        const CliRun imported = run({"import-pdf", member, pdf});
        ASSERT_EQ(imported.status, 0) << imported.err;
        const json answer = json::parse(imported.out);
        EXPECT_TRUE(answer["profile"].empty()) << member.toStdString() << " " << answer.dump();
        EXPECT_TRUE(answer["application"].empty()) << member.toStdString() << " " << answer.dump();
        EXPECT_EQ(archive_test::readText(member + "/profile.json"), profile);
        EXPECT_EQ(archive_test::readText(member + "/application.json"), application);
    }
}

// A fill stopped at any moment leaves no version that is not a whole PDF: the version's name
// appears only once the file is whole and checked.
TEST_F(MemberCli, AFillKilledAtAnyMomentLeavesOnlyWholeVersions) {
    const QString member = archive + "/C11-张三家庭/张三";
    for (int delayMs = 0; delayMs < 200; delayMs += 10) {
        std::unique_ptr<QProcess> p(startCli({"fill", member}));
        ASSERT_TRUE(p->waitForStarted());
        if (delayMs > 0) QThread::msleep(delayMs);  // the moment of the kill, not a wait for a result
        p->kill();
        p->waitForFinished();
    }
    const QStringList versions = QDir(member).entryList({"IMM*_v*.pdf"}, QDir::Files);
    for (const QString &name : versions) {
        EXPECT_TRUE(looksLikeWholePdf(member + "/" + name)) << name.toStdString();
        const CliRun dumped = run({"import-pdf", archive + "/C11-张三家庭/李梅", member + "/" + name});
        EXPECT_NE(dumped.err.find("导入失败"), 0u) << name.toStdString();
    }
    // What a killed fill left behind is a hidden temporary, which a later load clears away.
    for (const QString &name : QDir(member).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith('.') && name != ".bramwick.lock") {
            EXPECT_TRUE(isAtomicWriteTemporary(name)) << name.toStdString();
        }
}

// An edit in the app and an import on the command line to the same member: both land. The app
// writes its one change into the record on disk under the member's lock, never its whole record
// from memory over what the import wrote.
TEST_F(MemberCli, AnAppEditAndACommandLineImportBothLand) {
    AppStore store(AppStore::StartUp::none);
    store.openFolder(archive);
    const QString member = archive + "/C11-张三家庭/张三";
    const CaseItem *family = nullptr;
    for (const CaseItem &c : store.cases())
        if (c.folder.endsWith("C11-张三家庭")) family = &c;
    ASSERT_TRUE(family);
    const MemberBinding binding(&store, family->folder, member);
    for (int round = 0; round < 20; ++round) {
        const std::string city = "City" + std::to_string(round), citizenship = "Country" + std::to_string(round);
        // The import runs while (or, every other round, before) the app's edit is made.
        std::unique_ptr<QProcess> cli(startCli({"import-json", member, "-"}));
        ASSERT_TRUE(cli->waitForStarted());
        cli->write(QByteArray::fromStdString(json{{"citizenship", citizenship}}.dump()));
        cli->closeWriteChannel();
        if (round % 2 == 0) {
            ASSERT_TRUE(cli->waitForFinished(60000));
        }
        ClientProfile edited = binding.profile();
        edited.birthCity = city;
        ASSERT_TRUE(binding.setProfile(edited));
        ASSERT_TRUE(cli->state() == QProcess::NotRunning || cli->waitForFinished(60000));
        ASSERT_EQ(cli->exitCode(), 0) << cli->readAllStandardError().toStdString();
        const auto onDisk = readMemberProfile(member);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->birthCity, city) << round;
        EXPECT_EQ(onDisk->citizenship, citizenship) << round;
    }
}

// Passport numbers and addresses are for the consultant's account alone: what the archive creates
// (its folders, records, history and filled forms) no other user of the machine can read.
TEST_F(MemberCli, WhatTheArchiveCreatesOnlyItsOwnerCanRead) {
    auto modeOf = [](const QString &path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    const QString member = archive + "/C11-张三家庭/李梅";
    const CliRun fill = run({"fill", member});
    ASSERT_EQ(fill.status, 0) << fill.err;
    const CliRun import = run({"import-json", member, "-"}, R"({"application":{"purpose":"Tourism"}})");
    ASSERT_EQ(import.status, 0) << import.err;

    for (const QString &folder : {archive, archive + "/C11-张三家庭", member})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    for (const QString &file : {member + "/profile.json", member + "/application.json", member + "/IMM5257_LI_v1.pdf",
                                archive + "/C11-张三家庭/case.json"})
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
    const QStringList history = QDir(recordHistoryFolder(member)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(history.isEmpty());
    for (const QString &name : QDir(recordHistoryFolder(member) + "/" + history.first()).entryList(QDir::Files))
        EXPECT_EQ(modeOf(recordHistoryFolder(member) + "/" + history.first() + "/" + name), 0600u) << name.toStdString();
}

// The confirmation sheet of the sample visitor: every row the fill screen would show, each in the
// form's words with the value the filled form holds; the PDF holds every answer; no version made.
TEST_F(MemberCli, ReviewGivesTheAnswersToConfirmAndASheetToSign) {
    const QString member = archive + "/C11-张三家庭/李梅";
    const QString pdf = home.path() + "/确认单.pdf";
    const QStringList before = QDir(member).entryList(QDir::Files | QDir::Hidden);
    const CliRun r = run({"review", member, "imm5257", "--pdf", pdf}, {}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QDir(member).entryList(QDir::Files | QDir::Hidden), before) << "a review makes no version";
    const json sheet = json::parse(r.out);
    EXPECT_EQ(sheet["form"], "IMM5257");
    EXPECT_FALSE(sheet["edition"].get<std::string>().empty());
    const json &rows = sheet["rows"];
    ASSERT_GT(rows.size(), 40u);
    std::set<std::string> sources, statuses;
    for (const json &row : rows) {
        EXPECT_FALSE(row["label_zh"].get<std::string>().empty()) << row.dump();
        EXPECT_FALSE(row["section"].get<std::string>().empty()) << row.dump();
        sources.insert(row["source"].get<std::string>());
        statuses.insert(row["status"].get<std::string>());
        EXPECT_EQ(row["value"].get<std::string>().empty(), row["source"] == "empty") << row.dump();
    }
    EXPECT_TRUE(sources.contains("records"));
    EXPECT_TRUE(statuses.contains("ok"));

    // Every answer is in the sheet's text (pdftotext may break a long answer over lines).
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext is part of the set-up";
    auto squeezed = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    const QString printed = squeezed(QString::fromUtf8(text.readAllStandardOutput()));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed.contains(squeezed(QString::fromStdString(sheet["member"].get<std::string>()))));
    for (const json &row : rows) {
        if (row["value"].get<std::string>().empty()) continue;
        EXPECT_TRUE(printed.contains(squeezed(QString::fromStdString(row["value"].get<std::string>()))))
            << row["path"] << " " << row["value"];
    }

    EXPECT_EQ(run({"review", member}).status, 2);
    EXPECT_EQ(run({"review", member, "IMM9999"}).status, 1);
}
