// The update check and download against a real HTTP server on this machine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <optional>

#include "ArchiveTestSupport.h"
#include "LoopbackHttpServer.h"
#include "Updates/UpdateChecker.h"
#include "Updates/VersionCompare.h"

namespace {

// The spy counts only emissions after it is created, so callers start the check or download first
// and rely on finished arriving later through the event loop. Returns false after 10 s.
bool waitFinished(UpdateChecker &c) {
    QSignalSpy spy(&c, &UpdateChecker::finished);
    return spy.wait(10000);
}

// The JSON is built by concatenation with no escaping. sha and size are left out when they are
// empty or zero, so manifest("0.2.0", u) has just version, notes and url.
QByteArray manifest(const QString &version, const QString &url, const QString &sha = {}, qint64 size = 0) {
    QByteArray m = "{\"version\":\"" + version.toUtf8() + "\",\"notes\":\"修复\",\"url\":\"" + url.toUtf8() + "\"";
    if (!sha.isEmpty()) m += ",\"sha256\":\"" + sha.toUtf8() + "\"";
    if (size) m += ",\"size\":" + QByteArray::number(size);
    return m + "}";
}

// Everything under dir, hidden files too: the sorted paths relative to it, joined by ", ".
std::string everything(const QString &dir) {
    QStringList out;
    // Hidden and system entries are included, so a leftover dot-named temporary file still shows.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
    // Sorting makes the string independent of the order in which the directory is listed.
    out.sort();
    return out.join(", ").toStdString();
}

// A temporary folder holding the Downloads folder the checker saves into, so that a file written
// beside Downloads shows too.
struct Place {
    QTemporaryDir root;
    // Downloads is created up front, so the checker saves into an existing folder, and root is
    // removed with the Place.
    Place() { QDir().mkpath(downloads()); }
    QString downloads() const { return root.filePath("Downloads"); }
};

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
    // The checker below runs as 0.1.0, so "0.1" is equal under the trailing-zero rule.
    server.answers["/equal"] = {200, manifest("0.1", "https://example.invalid/b.deb")};
    server.answers["/older"] = {200, manifest("0.0.9", "https://example.invalid/b.deb")};
    server.answers["/broken"] = {200, "{not json"};
    server.answers["/no-notes"] = {200, "{\"version\":\"9.9\",\"url\":\"https://example.invalid/b.deb\"}"};
    server.answers["/server-error"] = {500, "oops"};
    // user says whether the check was asked for; the three flags are the expected offer, "up to
    // date" and failure.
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
    // Only an asked check reports "up to date" or a failure. The automatic /equal and /broken
    // cases expect neither, while /no-notes, /server-error and the unconfigured /missing path all
    // fail when asked.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.user ? " (asked)" : " (automatic)"));
        // A new checker for each case, so that no state carries over.
        UpdateChecker checker(QUrl(server.url(c.path)), "0.1.0");
        checker.checkForUpdate(c.user);
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_EQ(checker.available().has_value(), c.offered);
        EXPECT_EQ(checker.upToDate(), c.upToDate);
        EXPECT_EQ(checker.phase().kind == UpdateChecker::Phase::Kind::failed, c.failed);
        if (c.failed) {
            EXPECT_EQ(checker.phase().message, "检查更新失败，请稍后再试");
        }
    }
    // No address configured: nothing happens; a plain-HTTP address elsewhere is refused.
    UpdateChecker none(QUrl(), "0.1.0");
    EXPECT_FALSE(none.configured());
    // Plain http is refused for a remote host but accepted for localhost.
    EXPECT_FALSE(isAllowedUpdateURL(QUrl("http://example.com/updates/version.json")));
    EXPECT_TRUE(isAllowedUpdateURL(QUrl("https://example.com/updates/version.json")));
    EXPECT_TRUE(isAllowedUpdateURL(QUrl("http://localhost:8080/x")));
}

TEST(UpdateDownload, OnlyAWholeVerifiedPackageReachesTheDownloadsFolder) {
    archive_test::app();
    LoopbackHttpServer server;
    const QByteArray package(300000, 'p');
    // The hex SHA-256 of the package, in the form the manifest carries.
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    server.answers["/ok.deb"] = {200, package};
    // The third field is the Content-Length flag, false here. /cut.deb sets a fourth flag, and its
    // case below expects a failed download.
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
        Place place;
        // The manifest is replaced for each case, pointing at that case's path and hash.
        server.answers["/manifest"] = {200, manifest("0.2.0", server.url(c.path), c.sha)};
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(place.downloads());
        QString opened;
        // The opener is replaced, so a successful download records the path instead of opening the
        // file.
        checker.setOpener([&](const QString &path) { opened = path; });
        std::vector<double> fractions;
        // Only fractions reported while downloading are collected.
        QObject::connect(&checker, &UpdateChecker::changed, [&] {
            if (checker.phase().kind == UpdateChecker::Phase::Kind::downloading) fractions.push_back(checker.phase().fraction);
        });
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        ASSERT_TRUE(checker.available());
        checker.downloadUpdate();
        ASSERT_TRUE(waitFinished(checker));
        ASSERT_FALSE(fractions.empty());
        EXPECT_LT(fractions.front(), 0);  // indeterminate until a size is known
        if (!c.failure) {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle);
            EXPECT_FALSE(checker.available());
            // The name comes from the manifest version plus the .deb suffix of the URL.
            EXPECT_EQ(opened, QDir(place.downloads()).filePath("Bramwick-0.2.0.deb"));
            // Only the finished file exists, so no temporary file was left.
            EXPECT_EQ(everything(place.root.path()), "Downloads, Downloads/Bramwick-0.2.0.deb");
            QFile f(opened);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), package);
            // Without a size the bar stays indeterminate until the end.
            if (std::string(c.path) == "/nolength.deb")
                EXPECT_TRUE(std::all_of(fractions.begin(), fractions.end() - 1, [](double fraction) { return fraction < 0; }));
            else
                EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(), [](double fraction) { return fraction > 0; }));
        } else {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::failed);
            EXPECT_TRUE(checker.phase().message.startsWith(c.failure)) << checker.phase().message.toStdString();
            EXPECT_TRUE(checker.available());  // the offer stays: the dialog stays open for another try
            EXPECT_TRUE(opened.isEmpty());
            // Only the empty Downloads folder may remain after any failure.
            EXPECT_EQ(everything(place.root.path()), "Downloads") << "a half-written file stayed";
        }
    }
}

// A download stopped half-way, by cancelling it or by withdrawing the offer (the dialog closed),
// ends at once and leaves nothing behind, also once the server sends the rest.
TEST(UpdateDownload, StoppedDownloadLeavesNothing) {
    archive_test::app();
    // Pointers to member functions let the same steps run with each way of stopping.
    const std::pair<const char *, void (UpdateChecker::*)()> ways[] = {
        {"cancelDownload", &UpdateChecker::cancelDownload},
        {"clearAvailable", &UpdateChecker::clearAvailable},
    };
    for (const auto &[name, stop] : ways) {
        SCOPED_TRACE(name);
        LoopbackHttpServer server;
        Answer held{200, QByteArray(200000, 'b')};
        // A held answer is kept back by the server until release, so the download is still in
        // flight when it is stopped.
        held.held = true;
        server.answers["/big.deb"] = held;
        server.answers["/manifest"] = {200, manifest("0.2.0", server.url("/big.deb"))};
        Place place;
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(place.downloads());
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        // Created after the check's finished signal, so the spy counts only the download's.
        QSignalSpy finished(&checker, &UpdateChecker::finished);
        checker.downloadUpdate();
        // The stop waits until the server holds the request, so it falls in the middle of the
        // download.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.holding() == 1; }, 10000)) << "the download never started";
        (checker.*stop)();
        EXPECT_FALSE(checker.downloading());
        // Stopping emits finished exactly once, before returning.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle);
        server.release();
        // Waits for the server to count two ended requests, the manifest and the released
        // download, so late bytes have been sent before the folder is checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.ended == 2; }, 10000));
        // Still one after the rest arrived: the late answer does not finish the download a second
        // time.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(everything(place.root.path()), "Downloads");
    }
}

// The manifest names the saved file: a version that is not dotted numbers is refused with the
// check, and nothing is written, in Downloads or beside it.
TEST(UpdateCheck, AVersionThatIsNotPlainNumbersIsRefusedAndNothingIsWritten) {
    archive_test::app();
    LoopbackHttpServer server;
    server.answers["/b.deb"] = {200, QByteArray(1000, 'p')};
    for (const char *version : {"2.0/../../x", "2.0/../x", "..", "2.0 beta", "2.0b", "v2.0"}) {
        SCOPED_TRACE(version);
        Place place;
        QDir(place.downloads()).mkdir("Bramwick-2.0");  // what "Bramwick-2.0/../../x" walks through
        server.answers["/manifest"] = {200, manifest(version, server.url("/b.deb"))};
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(place.downloads());
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_FALSE(checker.available());
        EXPECT_EQ(checker.phase().message.toStdString(), "检查更新失败，请稍后再试");
        // The download is tried despite the refusal, to show it writes nothing; it is awaited only
        // if it started.
        checker.downloadUpdate();
        if (checker.downloading()) {
            ASSERT_TRUE(waitFinished(checker));
        }
        // Only the folder made above remains, so no path escaped through "..".
        EXPECT_EQ(everything(place.root.path()), "Downloads, Downloads/Bramwick-2.0");
    }
}

// The saved name is Bramwick-<version>, with the address's suffix only when it is a plain one.
TEST(UpdateDownload, TheSavedNameIsMadeFromTheVersion) {
    archive_test::app();
    LoopbackHttpServer server;
    const struct {
        const char *path;
        const char *saved;
    } cases[] = {
        {"/p.deb", "Bramwick-0.2.0.deb"},
        {"/p.AppImage", "Bramwick-0.2.0.AppImage"},
        {"/p", "Bramwick-0.2.0"},
        {"/p.d%20eb", "Bramwick-0.2.0"},
        {"/p.d%0Aeb", "Bramwick-0.2.0"},
        {"/p.abcdefghijk", "Bramwick-0.2.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // answers persists across cases; each case adds its path and replaces /manifest.
        server.answers[c.path] = {200, "package"};
        server.answers["/manifest"] = {200, manifest("0.2.0", server.url(c.path))};
        Place place;
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(place.downloads());
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        checker.downloadUpdate();
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_EQ(everything(place.root.path()), std::string("Downloads, Downloads/") + c.saved);
    }
}

TEST(UpdateManifest, OnlyDottedNumbersAndWholeSizes) {
    // "1." fifteen times is 30 characters, and "12" makes 32, which is accepted; adding "3" gives
    // 33, which is refused.
    const QString thirtyTwo = QString("1.").repeated(15) + "12";
    struct Case {
        QString version;
        std::optional<QJsonValue> size;  // none: not given
        bool accepted;
        qint64 decodedSize;
    } cases[] = {
        {"1.2.3", {}, true, 0},
        {"10.0.0.1", {}, true, 0},
        {"2", {}, true, 0},
        {thirtyTwo, {}, true, 0},
        {thirtyTwo + "3", {}, false, 0},
        {"2.0/../../x", {}, false, 0},
        {"../2.0", {}, false, 0},
        {"2.0\\x", {}, false, 0},
        {"2.0 beta", {}, false, 0},
        {" 2.0", {}, false, 0},
        {"2.0\n", {}, false, 0},
        {"2.0b", {}, false, 0},
        {"v2.0", {}, false, 0},
        {"2.0-rc1", {}, false, 0},
        {"2..0", {}, false, 0},
        {".2", {}, false, 0},
        {"2.", {}, false, 0},
        {"", {}, false, 0},
        {QString::fromUtf8("٢.٠"), {}, false, 0},  // digits, but not 0-9
        {"1.2", QJsonValue(300000), true, 300000},
        {"1.2", QJsonValue(9007199254740992.0), true, 9007199254740992LL},
        {"1.2", QJsonValue(0), false, 0},
        {"1.2", QJsonValue(-1), false, 0},
        {"1.2", QJsonValue(1.5), false, 0},
        {"1.2", QJsonValue(1e300), false, 0},
        {"1.2", QJsonValue(QStringLiteral("300000")), false, 0},
        {"1.2", QJsonValue(QJsonValue::Null), false, 0},
    };
    for (const auto &c : cases) {
        QJsonObject o{{"version", c.version}, {"notes", "n"}, {"url", "https://example.invalid/b.deb"}};
        // The size key is added only when the case gives one.
        if (c.size) o.insert("size", *c.size);
        // Compact output, so the trace shows the exact bytes decoded.
        const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(json.toStdString());
        const auto info = decodeUpdateManifest(json);
        EXPECT_EQ(info.has_value(), c.accepted);
        if (info) {
            // An accepted version comes back unchanged.
            EXPECT_EQ(info->version, c.version);
            EXPECT_EQ(info->size, c.decodedSize);
        }
    }
}

// A manifest is small: one over 64 KB is refused, however it is sent, without being read to its end.
TEST(UpdateCheck, AManifestOver64KBIsRefused) {
    archive_test::app();
    LoopbackHttpServer server;
    // The manifest padded with spaces before its closing brace to exactly n bytes.
    const auto ofSize = [](qsizetype n) {
        const QByteArray m = manifest("0.2.0", "https://example.invalid/b.deb");
        return m.chopped(1) + QByteArray(n - m.size(), ' ') + "}";
    };
    struct Case {
        qsizetype bytes;
        bool length;  // Content-Length sent
        bool offered;
    } cases[] = {
        {65535, true, true},      {65536, true, true},        {65536, false, true},
        {65537, true, false},     {65537, false, false},      {4 << 20, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.length ? " bytes with Content-Length" : " bytes without Content-Length"));
        server.answers["/manifest"] = {200, ofSize(c.bytes), c.length};
        // Guards the padding arithmetic, so each case really sends the stated size.
        ASSERT_EQ(server.answers["/manifest"].body.size(), c.bytes);
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        EXPECT_EQ(checker.available().has_value(), c.offered);
        if (!c.offered) {
            EXPECT_EQ(checker.phase().message.toStdString(), "检查更新失败，请稍后再试");
        }
    }
}

// A download stops at the manifest's size, else at the cap (512 MiB, lowered here): a byte more,
// or a Content-Length above it, fails the download and leaves nothing; exactly the size passes.
TEST(UpdateDownload, StopsAtTheManifestSizeOrTheCap) {
    archive_test::app();
    const QString over300000 = "下载失败：文件大于允许的 300000 字节";
    const QString overCap = "下载失败：文件大于允许的 1048576 字节";
    const qint64 MiB = 1 << 20;
    struct Case {
        // The cases cover an exact size passing with or without Content-Length, one byte over
        // failing either way, and one byte short without a length failing as incomplete. With no
        // size, the cap alone applies: exactly 1 MiB passes, and 3 MiB fails with or without
        // Content-Length. A manifest size of 2 MiB over a 1 MiB cap still fails with the cap's
        // message.
        qint64 size;   // in the manifest; 0: not given
        qint64 cap;    // 0: the default
        qint64 body;
        bool length;   // Content-Length sent
        QString failure;  // empty: the package arrives
    } cases[] = {
        {300000, 0, 300000, true, {}},
        {300000, 0, 300000, false, {}},
        {300000, 0, 300001, true, over300000},
        {300000, 0, 300001, false, over300000},
        {300000, 0, 299999, false, "下载失败：下载不完整"},
        {0, MiB, MiB, false, {}},
        {0, MiB, 3 * MiB, false, overCap},  // a body without end, as far as the cap can tell
        {0, MiB, 3 * MiB, true, overCap},
        {2 * MiB, MiB, 2 * MiB, true, overCap},  // the manifest cannot raise the cap
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", cap " + std::to_string(c.cap) + ", body " +
                     std::to_string(c.body) + (c.length ? " with Content-Length" : " without Content-Length"));
        // A new server for each case, so no answer carries over.
        LoopbackHttpServer server;
        const QByteArray package(c.body, 'p');
        server.answers["/p.deb"] = {200, package, c.length};
        server.answers["/manifest"] = {200, manifest("0.2.0", server.url("/p.deb"), {}, c.size)};
        Place place;
        UpdateChecker checker(QUrl(server.url("/manifest")), "0.1.0");
        checker.setDownloadFolder(place.downloads());
        // The cap is set only when the case gives one; otherwise the checker keeps its default.
        if (c.cap) checker.setDownloadCap(c.cap);
        checker.checkForUpdate(true);
        ASSERT_TRUE(waitFinished(checker));
        ASSERT_TRUE(checker.available());
        checker.downloadUpdate();
        ASSERT_TRUE(waitFinished(checker));
        if (c.failure.isEmpty()) {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::idle) << checker.phase().message.toStdString();
            EXPECT_EQ(everything(place.root.path()), "Downloads, Downloads/Bramwick-0.2.0.deb");
            QFile f(QDir(place.downloads()).filePath("Bramwick-0.2.0.deb"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), package);
        } else {
            EXPECT_EQ(checker.phase().kind, UpdateChecker::Phase::Kind::failed);
            EXPECT_TRUE(checker.phase().message.startsWith(c.failure)) << checker.phase().message.toStdString();
            // A failed or oversized download leaves only the empty Downloads folder.
            EXPECT_EQ(everything(place.root.path()), "Downloads");
        }
    }
}
