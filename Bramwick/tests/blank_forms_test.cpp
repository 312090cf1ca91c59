// The blank official forms of an installation that does not ship them: taken from a folder
// whatever the letter case of their names, with what was taken or why nothing was said and kept
// on the forms panel; a failed download that names the network and points at the folder.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "Forms/BlankForms.h"
#include "LoopbackHttpServer.h"
#include "Model/AppResources.h"
#include "Model/SampleData.h"
#include "Views/Member/FormsPanel.h"
#include "ViewsTestSupport.h"

namespace {

// Folder of the real blank forms set at build time through BW_FORMS_DIR; the tests copy their
// source PDFs from it and compare the kept forms' sizes against it.
const QString kForms = QStringLiteral(BW_FORMS_DIR);

// An installation's resources: what the build made, without the blank forms; the user's forms
// folder starts empty.
class InstalledResources {
public:
    // The built resources folder is read before BRAMWICK_RESOURCES is changed, and the old value
    // is saved first so the destructor can put it back.
    InstalledResources() : saved_(qgetenv("BRAMWICK_RESOURCES")) {
        const QString built = resourcesFolder();
        QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString rel = QDir(built).relativeFilePath(from);
            // relativeFilePath gives '/'-separated paths, so this prefix skips the whole forms
            // subtree, e.g. "forms/imm5257e.pdf". The copy therefore has no blank forms.
            if (rel.startsWith(QLatin1String("forms/"))) continue;
            // QFile::copy does not create missing folders, so each file's parent folder is made
            // first.
            QDir().mkpath(QFileInfo(dir_.filePath(rel)).path());
            QFile::copy(from, dir_.filePath(rel));
        }
        qputenv("BRAMWICK_RESOURCES", dir_.path().toUtf8());
        // The user's forms folder is emptied so that keptForms starts from nothing in every test.
        QDir(userFormsFolder()).removeRecursively();
    }
    // Removes whatever the test kept and restores the saved variable; the temporary copy itself
    // goes with dir_.
    ~InstalledResources() {
        QDir(userFormsFolder()).removeRecursively();
        qputenv("BRAMWICK_RESOURCES", saved_);
    }

private:
    // The copy of the built resources; QTemporaryDir deletes it when the object is destroyed.
    QTemporaryDir dir_;
    QByteArray saved_;
};

// Sorted by name, which is why the expected lists put imm1295e.pdf before imm5257e.pdf.
QStringList keptForms() { return QDir(userFormsFolder()).entryList(QDir::Files, QDir::Name); }

// ---- taken from a folder ----

struct TakeCase {
    // Printed by PrintTo and used as the instance's test name.
    const char *name;
    std::vector<std::pair<QString, QString>> files;  // file name in the folder -> "5257", "1295" or "text"
    QStringList kept;                                // the user's forms folder afterwards
    const char *said;                                // the start of what the panel says
};
// Makes gtest print the case name rather than the struct's raw bytes.
void PrintTo(const TakeCase &c, std::ostream *os) { *os << c.name; }

class TakeBlankForms : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeBlankForms, WhateverTheLetterCaseAndSayWhatWasTakenOrWhyNothing) {
    app();
    const TakeCase &c = GetParam();
    InstalledResources installed;
    QTemporaryDir folder;
    // "text" writes a plain-text file under the given name. "5257" or "1295" copies
    // imm<source>e.pdf, so a name and its content can disagree, as in anotherForm where
    // imm5257e.pdf holds the 1295 form.
    for (const auto &[name, source] : c.files) {
        if (source == "text") {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a form\n");
        } else {
            ASSERT_TRUE(QFile::copy(kForms + "/imm" + source + "e.pdf", folder.filePath(name)));
        }
    }
    const BlankFormsTaken taken = takeBlankFormsFrom(folder.path());
    const QString said = describeBlankFormsTaken(taken, folder.path());
    // The temporary folder's path is known only at run time, so "$DIR" in the expected start is
    // replaced with it.
    EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said).replace("$DIR", folder.path()))) << said.toStdString();
    EXPECT_EQ(keptForms(), c.kept);
    // Each kept form must match the built form's size, and resourcePath for "forms/<name>" must
    // now resolve into the user's folder, since the installation itself has none.
    for (const QString &kept : c.kept) {
        EXPECT_EQ(QFileInfo(userFormsFolder() + "/" + kept).size(), QFileInfo(kForms + "/" + kept).size()) << kept.toStdString();
        EXPECT_EQ(resourcePath("forms/" + kept), userFormsFolder() + "/" + kept);
    }
}

// Cases: the expected names; capitalised names, kept in lower case with the source name given in
// parentheses; no matching name; a text file under a form's name; the other form under this form's
// name; one good file and one bad, where the good one is kept and the bad one's reason is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBlankForms,
    ::testing::Values(
        TakeCase{"theSitesNames", {{"imm5257e.pdf", "5257"}, {"imm1295e.pdf", "1295"}}, {"imm1295e.pdf", "imm5257e.pdf"},
                 "已取用 imm5257e.pdf、imm1295e.pdf。"},
        TakeCase{"capitals", {{"IMM5257E.pdf", "5257"}, {"Imm1295E.PDF", "1295"}}, {"imm1295e.pdf", "imm5257e.pdf"},
                 "已取用 imm5257e.pdf（来自 IMM5257E.pdf）、imm1295e.pdf（来自 Imm1295E.PDF）。"},
        TakeCase{"noForms", {{"letter.pdf", "5257"}}, {}, "没有取用空白表：$DIR 里没有 imm5257e.pdf 或 imm1295e.pdf（文件名大小写不限）。"},
        TakeCase{"notAPdf", {{"IMM5257E.pdf", "text"}}, {}, "没有取用空白表：IMM5257E.pdf 不是可读的 PDF 表。"},
        TakeCase{"anotherForm", {{"imm5257e.pdf", "1295"}}, {}, "没有取用空白表：imm5257e.pdf 是 IMM 1295 表，不是 IMM 5257 表。"},
        TakeCase{"oneOfTwo", {{"imm5257e.pdf", "5257"}, {"IMM1295E.pdf", "text"}}, {"imm5257e.pdf"},
                 "已取用 imm5257e.pdf。未取用：IMM1295E.pdf 不是可读的 PDF 表。"}),
    [](const auto &param) { return std::string(param.param.name); });

// A missing folder: nothing is taken, the text names the path and says the folder does not exist,
// and nothing is kept.
TEST(TakeBlankFormsFrom, AFolderThatIsNotThereIsSaid) {
    app();
    InstalledResources installed;
    QTemporaryDir dir;
    const QString gone = dir.filePath("gone");
    const BlankFormsTaken taken = takeBlankFormsFrom(gone);
    EXPECT_TRUE(taken.taken.empty());
    EXPECT_EQ(describeBlankFormsTaken(taken, gone), "没有取用空白表：无法读取 " + gone + "（文件夹不存在）。");
    EXPECT_TRUE(keptForms().isEmpty());
}

// ---- a failed download ----

struct FailureCase {
    const char *name;
    // The network error the reply would carry.
    QNetworkReply::NetworkError error;
    // HTTP status of the reply, 0 when no answer came.
    int status;
    // A piece of text that the failure message must contain.
    const char *cause;
};
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class DownloadFailure : public ::testing::TestWithParam<FailureCase> {};

// Every message starts with the file name, names the site, contains the case's cause, and ends by
// pointing at the folder-pick button. The last argument stands as Qt's error text and appears only
// in the "other" case.
TEST_P(DownloadFailure, NamesTheNetworkAndPointsAtTheFolder) {
    const FailureCase &c = GetParam();
    const QString text = downloadFailureText(c.error, c.status, officialBlankFormURL("imm5257e.pdf"), "imm5257e.pdf",
                                             "Qt's own words");
    EXPECT_TRUE(text.startsWith("下载 imm5257e.pdf 失败：")) << text.toStdString();
    EXPECT_TRUE(text.contains("www.canada.ca")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("再点「从文件夹选取…」取用。")) << text.toStdString();
}

// Each known error has its own cause. UnknownNetworkError falls back to the given Qt text, and a
// 404 says the form's address may have changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailure,
    ::testing::Values(
        FailureCase{"offline", QNetworkReply::HostNotFoundError, 0, "连不上官网 www.canada.ca（找不到服务器：本机没有联网，或域名解析失败）"},
        FailureCase{"refused", QNetworkReply::ConnectionRefusedError, 0, "（连接被拒绝）。请检查本机的网络连接、代理或防火墙。"},
        FailureCase{"timeout", QNetworkReply::OperationCanceledError, 0, "（连接超时）"},
        FailureCase{"https", QNetworkReply::SslHandshakeFailedError, 0, "（无法建立安全连接（HTTPS），可能被网络拦截）"},
        FailureCase{"proxy", QNetworkReply::ProxyConnectionRefusedError, 0, "（代理服务器出错）"},
        FailureCase{"other", QNetworkReply::UnknownNetworkError, 0, "（网络出错（Qt's own words））"},
        FailureCase{"notFound", QNetworkReply::ContentNotFoundError, 404, "官网 www.canada.ca 答复 HTTP 404，表的地址可能已变。"}),
    [](const auto &param) { return std::string(param.param.name); });

// Real downloads against local endpoints: a 404, a 200 whose body is not a PDF, and a refused
// connection. Each must report why, point at the folder, and keep no file.
TEST(BlankFormDownloads, ThatFailSayWhyAndLeaveNothing) {
    app();
    InstalledResources installed;
    LoopbackHttpServer server;
    // Answers 200 with an HTML body, so the status is a success yet the content is not a PDF.
    server.answers["/page.pdf"] = {200, "<html>sign in to the network</html>"};
    // Listens on a free local port, notes its number, then closes, so a later connection to that
    // port is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/imm5257e.pdf").arg(closed.serverPort());
    closed.close();
    const struct {
        QString url;
        const char *said;
    } cases[] = {
        {server.url("/imm5257e.pdf"), "官网 127.0.0.1 答复 HTTP 404"},
        {server.url("/page.pdf"), "官网 127.0.0.1 给的不是 PDF 文件"},
        {refused, "连不上官网 127.0.0.1（连接被拒绝）"},
    };
    for (const auto &c : cases) {
        BlankFormDownload download{QUrl(c.url), "imm5257e.pdf"};
        QSignalSpy failed(&download, &BlankFormDownload::failed);
        download.start();
        // failed may already have been emitted during start(); the count is checked first so an
        // emitted signal is not waited for again. Otherwise the wait is up to 10 seconds.
        ASSERT_TRUE(failed.count() > 0 || failed.wait(10000)) << c.url.toStdString();
        // The first argument of the first emission is the message.
        const QString message = failed.first().first().toString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
        EXPECT_TRUE(message.contains("从文件夹选取…")) << message.toStdString();
        // Checked after every case: a failed download leaves the user's forms folder empty.
        EXPECT_TRUE(keptForms().isEmpty()) << c.url.toStdString();
    }
}

// ---- the forms panel ----

TEST(FormsPanelBlanks, WhatWasTakenOrWhyNothingStaysInView) {
    app();
    InstalledResources installed;
    // The member's folder for the panel, an empty folder, and a folder holding one form under a
    // capitalised name.
    QTemporaryDir member, none, capitals;
    ASSERT_TRUE(QFile::copy(kForms + "/imm5257e.pdf", capitals.filePath("IMM5257E.pdf")));
    FormsPanel panel(demoApplication(), member.path());
    panel.resize(600, 400);
    panel.show();
    auto *notice = panel.findChild<QWidget *>("blankNotice");
    auto *status = panel.findChild<QLabel *>("blankStatus");
    ASSERT_TRUE(notice && status);
    // Before anything is taken, the notice is shown and the status line is hidden.
    EXPECT_TRUE(notice->isVisibleTo(&panel));
    EXPECT_FALSE(status->isVisibleTo(&panel));

    // A wrong folder: the reason stays through the panel's rebuilds.
    panel.takeBlanksFrom(none.path());
    // setApplication rebuilds the panel, and the status must outlast that rebuild.
    panel.setApplication(demoApplication());
    EXPECT_TRUE(status->isVisibleTo(&panel));
    EXPECT_TRUE(panel.blankStatus().startsWith("没有取用空白表：" + none.path() + " 里没有")) << panel.blankStatus().toStdString();
    EXPECT_TRUE(notice->isVisibleTo(&panel));

    panel.takeBlanksFrom(capitals.path());
    EXPECT_EQ(panel.blankStatus(), "已取用 imm5257e.pdf（来自 IMM5257E.pdf）。");
    EXPECT_TRUE(status->isVisibleTo(&panel));
    EXPECT_FALSE(notice->isVisibleTo(&panel));  // nothing is missing any more
    // settle(0) lets pending deletions run, so findChild sees only the rows the rebuild made.
    settle(0);  // the rows the rebuild replaced are gone
    auto *row = panel.findChild<QWidget *>("formRow-IMM5257");
    ASSERT_NE(row, nullptr);
    // The row's detail now carries the version read from the blank form just taken.
    EXPECT_TRUE(row->findChild<QLabel *>("formDetail")->text().contains("版本 02-2018"));
}

} // namespace
