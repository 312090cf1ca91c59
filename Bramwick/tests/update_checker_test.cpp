// The update check and download against a real HTTP server on this machine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>

#include "ArchiveTestSupport.h"
#include "LoopbackHttpServer.h"
#include "Updates/UpdateChecker.h"
#include "Updates/VersionCompare.h"

namespace {

bool waitFinished(UpdateChecker &c) {
    QSignalSpy spy(&c, &UpdateChecker::finished);
    return spy.wait(10000);
}

QByteArray manifest(const QString &version, const QString &url, const QString &sha = {}) {
    QByteArray m = "{\"version\":\"" + version.toUtf8() + "\",\"notes\":\"修复\",\"url\":\"" + url.toUtf8() + "\"";
    if (!sha.isEmpty()) m += ",\"sha256\":\"" + sha.toUtf8() + "\"";
    return m + "}";
}

} // namespace

TEST(UpdateVersions, DottedNumbersPieceByPiece) {
    EXPECT_TRUE(isNewer("1.10", "1.9"));
    EXPECT_TRUE(isNewer("1.2.1", "1.2"));
    EXPECT_FALSE(isNewer("1.2", "1.2.0"));
    EXPECT_FALSE(isNewer("1.3", "1.3.0.0"));
    EXPECT_FALSE(isNewer("2.0-beta", "2.0"));
    EXPECT_FALSE(isNewer("", "0.1"));
    EXPECT_FALSE(isNewer("0.9", "1.0"));
}

TEST(UpdateCheck, ManifestsNewerEqualOlderAndBroken) {
    archive_test::app();
    LoopbackHttpServer server;
    server.answers["/newer"] = {200, manifest("0.2.0", "https://example.invalid/b.deb")};
    server.answers["/equal"] = {200, manifest("0.1", "https://example.invalid/b.deb")};
    server.answers["/older"] = {200, manifest("0.0.9", "https://example.invalid/b.deb")};
    server.answers["/broken"] = {200, "{not json"};
    server.answers["/no-notes"] = {200, "{\"version\":\"9.9\",\"url\":\"https://example.invalid/b.deb\"}"};
    server.answers["/server-error"] = {500, "oops"};
    struct Case {
        const char *path;
        bool user;
        bool offered, upToDate, failed;
    } cases[] = {
        {"/newer", false, true, false, false},       {"/equal", true, false, true, false},
        {"/equal", false, false, false, false},      {"/older", true, false, true, false},
        {"/broken", true, false, false, true},       {"/broken", false, false, false, false},
        {"/no-notes", true, false, false, true},     {"/server-error", true, false, false, true},
        {"/missing", true, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.user ? " (asked)" : " (automatic)"));
        UpdateChecker checker(QUrl(server.url(c.path)), "0.1.0");
        checker.checkForUpdate(c.user);
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_EQ(checker.available().has_value(), c.offered);
        EXPECT_EQ(checker.upToDate(), c.upToDate);
        EXPECT_EQ(checker.phase().kind == UpdateChecker::Phase::Kind::failed, c.failed);
        if (c.failed) EXPECT_EQ(checker.phase().message, "检查更新失败，请稍后再试");
    }
    // No address configured: nothing happens; a plain-HTTP address elsewhere is refused.
    UpdateChecker none(QUrl(), "0.1.0");
    EXPECT_FALSE(none.configured());
    EXPECT_FALSE(isAllowedUpdateURL(QUrl("http://example.com/updates/version.json")));
    EXPECT_TRUE(isAllowedUpdateURL(QUrl("https://example.com/updates/version.json")));
    EXPECT_TRUE(isAllowedUpdateURL(QUrl("http://localhost:8080/x")));
}

TEST(UpdateDownload, OnlyAWholeVerifiedPackageReachesTheDownloadsFolder) {
    archive_test::app();
    LoopbackHttpServer server;
    const QByteArray package(300000, 'p');
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    server.answers["/ok.deb"] = {200, package};
    server.answers["/nolength.deb"] = {200, package, false};
    server.answers["/cut.deb"] = {200, package, true, true};
    server.answers["/gone.deb"] = {404, "no such file"};
    struct Case {
        const char *path;
        QString sha;
        const char *failure;  // nullptr: the package arrives
    } cases[] = {
        {"/ok.deb", sha, nullptr},
        {"/nolength.deb", {}, nullptr},
        {"/gone.deb", {}, "下载失败：HTTP 404"},
        {"/cut.deb", {}, "下载失败："},
        {"/ok.deb", QString(64, u'0'), "下载失败：校验和与清单不符"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        QTemporaryDir downloads;
        server.answers["/manifest"] = {200, manifest("0.2.0", server.url(c.path), c.sha)};
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(downloads.path());
        QString opened;
        checker.setOpener([&](const QString &path) { opened = path; });
        std::vector<double> fractions;
        QObject::connect(&checker, &UpdateChecker::changed, [&] {
            if (checker.phase().kind == UpdateChecker::Phase::Kind::downloading) fractions.push_back(checker.phase().fraction);
        });
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        ASSERT_TRUE(checker.available());
        const QStringList partsBefore = QDir::temp().entryList({"bramwick-update-*.part"});
        checker.downloadUpdate();
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_EQ(QDir::temp().entryList({"bramwick-update-*.part"}), partsBefore) << "a partial file stayed";
        ASSERT_FALSE(fractions.empty());
        EXPECT_LT(fractions.front(), 0);  // indeterminate until a size is known
        if (!c.failure) {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle);
            EXPECT_FALSE(checker.available());
            EXPECT_EQ(opened, downloads.filePath("Bramwick-0.2.0.deb"));
            QFile f(opened);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), package);
            // Without a size the bar stays indeterminate until the end.
            if (std::string(c.path) == "/nolength.deb")
                EXPECT_TRUE(std::all_of(fractions.begin(), fractions.end() - 1, [](double f) { return f < 0; }));
            else
                EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(), [](double f) { return f > 0; }));
        } else {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::failed);
            EXPECT_TRUE(checker.phase().message.startsWith(c.failure)) << checker.phase().message.toStdString();
            EXPECT_TRUE(checker.available());  // the offer stays: the dialog stays open for another try
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(QDir(downloads.path()).isEmpty());
        }
    }
}


// A download cancelled half-way leaves nothing behind, neither in Downloads nor in the temporary folder.
TEST(UpdateDownload, CancelledDownloadLeavesNothing) {
    archive_test::app();
    LoopbackHttpServer server;
    server.answers["/big.deb"] = {200, QByteArray(200000, 'b'), true, true};  // the server then stalls: cut
    server.answers["/manifest"] = {200, manifest("0.2.0", server.url("/big.deb"))};
    QTemporaryDir downloads;
    UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
    checker.setDownloadFolder(downloads.path());
    checker.checkForUpdate(true);
    ASSERT_TRUE(waitFinished(checker));
    const QStringList partsBefore = QDir::temp().entryList({"bramwick-update-*.part"});
    checker.downloadUpdate();
    ASSERT_TRUE(checker.downloading());
    checker.cancelDownload();
    if (checker.downloading()) ASSERT_TRUE(waitFinished(checker));
    EXPECT_FALSE(checker.downloading());
    EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle);
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
    EXPECT_EQ(QDir::temp().entryList({"bramwick-update-*.part"}), partsBefore);
}
