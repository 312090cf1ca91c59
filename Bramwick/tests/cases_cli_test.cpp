// bramwick-cli cases: the archive as the store loads it, and its exit statuses.
#include <gtest/gtest.h>

#include <QDir>

#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "ArchiveTestSupport.h"

namespace {
// Exit status and both output streams of one run of the command.
struct CliRun {
    int status;
    std::string out, err;
};
// HOME and the XDG data and config folders all point under the given home, so the default archive
// and settings live in the test's temporary folder. The binary is looked up beside the test
// executable. The wait is an EXPECT, so a run that hangs still returns whatever was read.
CliRun runCli(const QStringList &args, const QString &home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/bramwick-cli", args);
    EXPECT_TRUE(p.waitForFinished(30000)) << "bramwick-cli did not run";
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}
} // namespace

// "Case 2" comes before "Case 10", so the order is numeric, not plain string order. The folder
// without case.json is not listed. The member named ".." is left out. A member gets its folder
// name as displayName, kind "visit", an empty program, and its absolute folder.
TEST(CasesCli, PrintsTheArchiveInStoreOrder) {
    archive_test::app();
    QTemporaryDir home, archive;
    archive_test::writeText(archive.path() + "/Case 10/case.json", R"({"members":[]})");
    archive_test::writeText(archive.path() + "/Case 2/case.json",
                            R"({"members":[{"folderName":"m","role":"spouse"},{"folderName":"..","role":"child"}]})");
    archive_test::writeText(archive.path() + "/nocase/x.txt", "x");
    CliRun r = runCli({"cases", archive.path()}, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["folderName"], "Case 2");
    // Each case and member with its folder path, so the output can drive `fill`.
    const std::string case2 = QDir(archive.path() + "/Case 2").absolutePath().toStdString();
    EXPECT_EQ(j[0]["folder"], case2);
    EXPECT_EQ(j[0]["members"], nlohmann::json::parse(
        R"([{"folderName":"m","role":"spouse","displayName":"m","kind":"visit","program":"","folder":")" + case2 + R"(/m"}])"));
    EXPECT_EQ(j[1]["folderName"], "Case 10");
}

// With no archive argument, the default folder under the given home is used; the first sample
// case's name is expected exactly, and the second only by its "TRV-" prefix.
TEST(CasesCli, WithoutArchiveUsesTheDefaultFolderWithSampleCases) {
    archive_test::app();
    QTemporaryDir home;
    CliRun r = runCli({"cases"}, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["folderName"], "C11-张三家庭");
    EXPECT_EQ(j[0]["members"][0]["kind"], "work");
    EXPECT_EQ(j[0]["members"][1]["role"], "spouse");
    EXPECT_EQ(std::string(j[1]["folderName"]).rfind("TRV-", 0), 0u);
}

// A missing folder gives exit 1 with the path and the reason on standard error, and nothing on
// standard output. No arguments, an unknown command, or an extra argument each give exit 2.
TEST(CasesCli, ErrorsAndUsage) {
    archive_test::app();
    QTemporaryDir home;
    CliRun missing = runCli({"cases", home.path() + "/nope"}, home.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("bramwick-cli cases: " + (home.path() + "/nope").toStdString() + ": 文件夹不存在"), std::string::npos)
        << missing.err;
    EXPECT_EQ(missing.out, "");
    for (const QStringList &args : {QStringList{}, QStringList{"bogus"}, QStringList{"cases", "a", "b"}})
        EXPECT_EQ(runCli(args, home.path()).status, 2) << args.join(' ').toStdString();
}

// Conflict copies are found by file name, both beside case.json and in member folders. Each entry
// gives the file, the file it copies, the sync tool its name pattern belongs to, and the device
// the name carries, or "" when the pattern has none. Member entries come sorted by file name.
TEST(CasesCli, ListsEachMembersConflictCopiesByFileName) {
    archive_test::app();
    QTemporaryDir home, archive;
    archive_test::writeText(archive.path() + "/C/case.json", R"({"members":[{"folderName":"m","role":"principal"}]})");
    archive_test::writeText(archive.path() + "/C/case (Wang's conflicted copy 2026-12-13).json", R"({"members":[]})");
    archive_test::writeText(archive.path() + "/C/m/profile.sync-conflict-20261213-101500-ABCDEFG.json", "{}");
    archive_test::writeText(archive.path() + "/C/m/IMM5257.values (conflicted copy 2026-12-13 101500).json", "{}");
    CliRun r = runCli({"cases", archive.path()}, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["conflicts"], nlohmann::json::parse(R"([{"file":"case (Wang's conflicted copy 2026-12-13).json",
        "of":"case.json","tool":"Dropbox","device":"Wang"}])"));
    EXPECT_EQ(j[0]["members"][0]["conflicts"], nlohmann::json::parse(R"([
        {"file":"IMM5257.values (conflicted copy 2026-12-13 101500).json","of":"IMM5257.values.json","tool":"Nextcloud","device":""},
        {"file":"profile.sync-conflict-20261213-101500-ABCDEFG.json","of":"profile.json","tool":"Syncthing","device":"ABCDEFG"}])"));
}

// Both version flags print the program name and the build's version on standard output, with exit
// 0 and an empty standard error. --help also exits 0 and lists the flag pair.
TEST(CasesCli, VersionAndUsageGoToStandardOutput) {
    archive_test::app();
    QTemporaryDir home;
    for (const char *flag : {"--version", "-V"}) {
        const CliRun r = runCli({flag}, home.path());
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.out, "bramwick-cli " BW_APP_VERSION "\n") << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
    const CliRun help = runCli({"--help"}, home.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  -V | --version "), std::string::npos) << help.out;
}
