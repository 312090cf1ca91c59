// Files given to the application on its command line (as the desktop entry passes the files
// opened with Bramwick): the command line read, and each file taken where it belongs over a
// temporary archive with the real forms, offscreen.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "Forms/FillWorkflow.h"
#include "Forms/FormCatalog.h"
#include "Import/OpenedFile.h"
#include "Model/AppStore.h"
#include "Model/SampleData.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Member/MemberPage.h"
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Views/Shell/FileOpener.h"
#include "Views/Shell/LaunchArguments.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/MemberPicker.h"
#include "Views/Shell/RootView.h"
#include "ViewsTestSupport.h"

namespace {

// The fixtures folder comes from the build through BW_FIXTURES_DIR, and every fixture path in
// these tests is built under it.
const QString kFixtures = QStringLiteral(BW_FIXTURES_DIR);

// ---- the command line ----

struct ArgumentsCase {
    // Printed by PrintTo and used by the instantiation's lambda as the test's own name, so it must
    // be a valid, unique test name.
    const char *name;
    QStringList arguments;  // after the program's name
    // The action that parseLaunchArguments must pick for these arguments.
    LaunchRequest::Action action;
    QStringList files;      // relative ones are taken from the working folder
};
// Googletest calls this to print a parameter, so a failure names the case instead of dumping the
// struct's bytes.
void PrintTo(const ArgumentsCase &c, std::ostream *os) { *os << c.name; }

class LaunchArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(LaunchArgumentsTest, TellWhatToDoAndWhichFilesToOpen) {
    const ArgumentsCase &c = GetParam();
    // The parser takes the whole argument list, including the program's name at index 0, so
    // "Bramwick" is put in front of the case's arguments.
    const LaunchRequest r = parseLaunchArguments(QStringList{"Bramwick"} + c.arguments);
    // The enum class is cast to int so googletest can print both sides; the joined arguments are
    // printed to show which case failed.
    EXPECT_EQ(int(r.action), int(c.action)) << c.arguments.join(' ').toStdString();
    QStringList expected;
    // Each expected file is made absolute against the current working folder, as the parser must
    // do: "x.pdf" run from /home/u becomes /home/u/x.pdf, and "/tmp/a.pdf" stays as it is.
    for (const QString &file : c.files) expected << QFileInfo(file).absoluteFilePath();
    // Both lists are joined into one string, so a mismatch prints every file in order; the order
    // the files were given must be kept.
    EXPECT_EQ(r.files.join(" | ").toStdString(), expected.join(" | ").toStdString());
    // A problem text is present exactly when the action is wrongUsage, and empty for run, version
    // and help.
    EXPECT_EQ(r.problem.isEmpty(), c.action != LaunchRequest::Action::wrongUsage) << r.problem.toStdString();
}

// A file: address is decoded into a local path ("%20" becomes a space); after "--" every argument
// is a file, even one that starts with a dash; -V and -h win over files and over the "-platform"
// before them; an unknown option or an https address gives wrongUsage and no files.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"nothing", {}, LaunchRequest::Action::run, {}},
        ArgumentsCase{"absolute", {"/tmp/a.pdf", "/tmp/b c.pdf"}, LaunchRequest::Action::run, {"/tmp/a.pdf", "/tmp/b c.pdf"}},
        ArgumentsCase{"relative", {"x.pdf"}, LaunchRequest::Action::run, {"x.pdf"}},
        ArgumentsCase{"address", {"file:///tmp/a%20b.pdf"}, LaunchRequest::Action::run, {"/tmp/a b.pdf"}},
        ArgumentsCase{"afterDashes", {"--", "-odd.pdf", "--version"}, LaunchRequest::Action::run, {"-odd.pdf", "--version"}},
        ArgumentsCase{"version", {"--version"}, LaunchRequest::Action::version, {}},
        ArgumentsCase{"versionShort", {"a.pdf", "-V"}, LaunchRequest::Action::version, {}},
        ArgumentsCase{"help", {"--help"}, LaunchRequest::Action::help, {}},
        ArgumentsCase{"helpBeatsUnknown", {"-platform", "-h"}, LaunchRequest::Action::help, {}},
        ArgumentsCase{"unknownOption", {"--frobnicate", "a.pdf"}, LaunchRequest::Action::wrongUsage, {}},
        ArgumentsCase{"remoteAddress", {"https://example.org/a.pdf"}, LaunchRequest::Action::wrongUsage, {}}),
    [](const auto &param) { return std::string(param.param.name); });

// The version text is "Bramwick " followed by the version the build passes in BW_APP_VERSION, and
// the usage text's first line names the program and its optional files.
TEST(LaunchArguments, VersionAndUsageNameTheProgram) {
    EXPECT_EQ(launchVersion(), QStringLiteral("Bramwick " BW_APP_VERSION));
    EXPECT_TRUE(launchUsage().startsWith("usage: Bramwick [FILE...]\n"));
}

// ---- what a file is ----

struct KindCase {
    // Printed by PrintTo and used as the instantiated test's name.
    const char *name;
    QString path;  // $DIR (a temporary folder with notes.pdf), $FIXTURES and $FORMS stand for their folders
    // The kind recognizeOpenedFile must report for this path.
    OpenedFile::Kind kind;
    const char *said;  // part of the problem for other files
};
// Lets googletest print a case by its name only.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

class OpenedFileKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(OpenedFileKinds, AreFoundAndWhatIsNeitherSaysWhy) {
    app();
    const KindCase &c = GetParam();
    // Each case gets a fresh folder holding notes.pdf, a text file, so the "text" case shows that
    // a .pdf name alone does not make a file a PDF.
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are notes, not a PDF\n");
    text.close();
    QString path = c.path;
    // Replacements are chained because QString::replace returns the string itself; a path without
    // placeholders, such as /dev/zero, passes through unchanged.
    path.replace("$DIR", dir.path()).replace("$FIXTURES", kFixtures).replace("$FORMS", BW_FORMS_DIR);
    const OpenedFile f = recognizeOpenedFile(path);
    // The kind is cast to int so it prints; the path and the problem text are added to any failure
    // message.
    EXPECT_EQ(int(f.kind), int(c.kind)) << path.toStdString() << ": " << f.problem.toStdString();
    // The reported path is absolute for every kind, including a missing file and a folder.
    EXPECT_EQ(f.path, QFileInfo(path).absoluteFilePath());
    // Only files of kind other carry a problem, which must contain the case's fragment; a
    // recognised file has no problem text at all.
    if (c.kind == OpenedFile::Kind::other) EXPECT_TRUE(f.problem.contains(QString::fromUtf8(c.said))) << f.problem.toStdString();
    else EXPECT_TRUE(f.problem.isEmpty());
}

// A blank official form counts as filledForm. The fragments say "cannot recognise letter.pdf", "is
// neither a filled IMM 5257 / IMM 1295 form", "notes.pdf is not a PDF file", "is a folder", "file
// not found" and "is not a regular file".
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenedFileKinds,
    ::testing::Values(
        KindCase{"blankForm", "$FORMS/imm1295e.pdf", OpenedFile::Kind::filledForm, ""},
        KindCase{"questionnaire", "$FIXTURES/questionnaire/inland-tr-response.pdf", OpenedFile::Kind::questionnaire, ""},
        KindCase{"letter", "$FIXTURES/questionnaire/letter.pdf", OpenedFile::Kind::other, "认不出 letter.pdf"},
        KindCase{"otherForm", "$FIXTURES/import/other_form.pdf", OpenedFile::Kind::other, "既不是已填的 IMM 5257 / IMM 1295 表"},
        KindCase{"text", "$DIR/notes.pdf", OpenedFile::Kind::other, "notes.pdf 不是 PDF 文件"},
        KindCase{"folder", "$DIR", OpenedFile::Kind::other, "是文件夹"},
        KindCase{"missing", "$DIR/gone.pdf", OpenedFile::Kind::other, "找不到文件"},
        KindCase{"device", "/dev/zero", OpenedFile::Kind::other, "不是普通文件"}),
    [](const auto &param) { return std::string(param.param.name); });

// ---- the window opening them ----

class OpenFiles : public ::testing::Test {
protected:
    // The order matters: the store opens the temporary archive before the case is created in it,
    // and the window is built only after both members exist, so it shows them from the start.
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        // The returned value is a path inside the case's folder; the next line takes its parent
        // folder as the case folder.
        principal_ = *store_->createCase(demoProfile(), demoApplication(), false);
        caseFolder_ = QFileInfo(principal_).path();
        // The spouse's name contains "李" and the principal's shown name does not, which the
        // picker's filter check in the first test relies on.
        spouse_ = *store_->addMember(caseFolder_, QStringLiteral("李四"), MemberRole::spouse, demoApplication());
        // The window keeps the raw store pointer, so the store must outlive it.
        window_ = std::make_unique<MainWindow>(store_.get());
        window_->show();
        settle(50);
    }
    void TearDown() override {
        // The window goes first because it still holds store_.get(); resetting the store first
        // would leave it with a dangling pointer.
        window_.reset();
        store_.reset();
        settle(0);
    }

    // A visible top-level piece of the window of this kind and name.
    template <class T> T *shown(const char *objectName) const {
        // Only a visible match counts, so a message box already accepted or a closed picker that
        // is still a child is skipped; nullptr when none is shown.
        for (T *w : window_->findChildren<T *>(objectName))
            if (w->isVisible()) return w;
        return nullptr;
    }
    MemberPicker *waitForPicker() const {
        MemberPicker *picker = nullptr;
        // The lambda stores the widget it finds, so the helper returns it once waitFor succeeds;
        // 30000 is the limit passed to waitFor. EXPECT rather than ASSERT is used because
        // googletest's ASSERT only works in functions returning void.
        EXPECT_TRUE(waitFor([&] { return (picker = shown<MemberPicker>("memberPicker")) != nullptr; }, 30000));
        return picker;
    }
    QMessageBox *waitForMessage() const {
        QMessageBox *box = nullptr;
        // Same as waitForPicker, for the message box named openFileMessage that the window raises
        // for a file it cannot place.
        EXPECT_TRUE(waitFor([&] { return (box = shown<QMessageBox>("openFileMessage")) != nullptr; }, 30000));
        return box;
    }
    // A visitor visa form filled from the sample visitor.
    QString filledForm() {
        // Fills IMM5257 from the sample person and visit into forms_, with no values typed on the
        // form itself; on failure the empty string is returned and callers must check it.
        const FillResult filled = fillAndCheck(*catalogForm("IMM5257"), demoProfile(), demoApplication(), forms_.path(), {});
        EXPECT_TRUE(filled.outcome) << filled.errorText;
        return filled.outcome ? filled.outcome->output : QString();
    }

    // Declared before store_ and window_, so these folders are deleted only after the window and
    // the store are destroyed.
    QTemporaryDir archive_, forms_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MainWindow> window_;
    // The two members' paths as the store returned them; caseFolder_ is the folder that holds
    // both.
    QString principal_, spouse_, caseFolder_;
};

TEST_F(OpenFiles, AFilledFormOnTheCommandLineLandsOnTheImportSheetOfTheMemberChosen) {
    const QString pdf = filledForm();
    ASSERT_FALSE(pdf.isEmpty());
    // The form goes through the same parser as a real command line, so openFiles receives an
    // absolute path.
    const LaunchRequest launch = parseLaunchArguments({"Bramwick", pdf});
    ASSERT_EQ(launch.action, LaunchRequest::Action::run);
    // openFiles returns before any dialog appears, so the test waits for the picker.
    window_->openFiles(launch.files);

    MemberPicker *picker = waitForPicker();
    ASSERT_NE(picker, nullptr);
    // Both members are offered, the principal first.
    EXPECT_EQ(picker->shownMembers(), (QStringList{principal_, spouse_}));
    picker->setFilter(QStringLiteral("李"));
    // With the filter "李" only the spouse remains, since only its name contains it.
    EXPECT_EQ(picker->shownMembers(), QStringList{spouse_});
    // choose reports whether the member could be chosen among those shown.
    ASSERT_TRUE(picker->choose(spouse_));
    QTest::mouseClick(picker->findChild<QPushButton *>("memberPickerAccept"), Qt::LeftButton);

    ProfileImportSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = shown<ProfileImportSheet>("profileImportSheet")) != nullptr; }));
    // Accepting the picker selects the chosen member, which puts its page in the root view's
    // detail area.
    EXPECT_EQ(store_->selection(), spouse_);
    auto *page = qobject_cast<MemberPage *>(window_->rootView()->detailPage());
    ASSERT_NE(page, nullptr);
    // The import sheet opens on that member's page, with the PDF already chosen as its source.
    EXPECT_EQ(sheet->parent(), page);
    EXPECT_EQ(sheet->pdfFile(), pdf);
    EXPECT_EQ(sheet->source(), ProfileImportSheet::Source::pdf);
    // The label shows only the file's name, without its folder.
    EXPECT_EQ(sheet->findChild<QLabel *>("chosenPdf")->text(), "要导入的文件：" + QFileInfo(pdf).fileName());
    // The opener stays busy while the sheet is open, so a next file would wait for it.
    EXPECT_TRUE(window_->fileOpener()->busy());

    // "导入" takes the file given, without asking for one, into the member chosen.
    QTest::mouseClick(sheet->findChild<QPushButton *>("runImport"), Qt::LeftButton);
    // The opener turns idle once the import has run.
    ASSERT_TRUE(waitFor([&] { return !window_->fileOpener()->busy(); }));
    // The spouse was added without a profile name, so its family name and passport number can only
    // have come from the filled sample form.
    EXPECT_EQ(store_->memberProfile(caseFolder_, spouse_).name.family, "ZHANG");
    EXPECT_EQ(store_->memberProfile(caseFolder_, spouse_).passport.number, demoProfile().passport.number);
}

TEST_F(OpenFiles, AQuestionnaireIsReadIntoTheReviewOfTheMemberChosen) {
    // The selected member is offered first in the picker.
    store_->setSelection(principal_);
    window_->openFiles({kFixtures + "/questionnaire/inland-tr-response.pdf"});
    MemberPicker *picker = waitForPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->chosenMember(), principal_);  // the selected member first
    // Accepted without choosing, so the preselected principal takes the questionnaire.
    QTest::mouseClick(picker->findChild<QPushButton *>("memberPickerAccept"), Qt::LeftButton);

    auto *page = qobject_cast<MemberPage *>(window_->rootView()->detailPage());
    ASSERT_NE(page, nullptr);
    QuestionnaireReviewPage *review = page->questionnaireView();
    ASSERT_NE(review, nullptr);
    // The questionnaire is read in the background; the review reports importing until it finishes.
    ASSERT_TRUE(waitFor([&] { return !review->importing(); }, 30000));
    // The export names its respondent apart from the member: the consultant keeps it.
    if (review->awaitingNameCheck()) QTest::mouseClick(review->findChild<QPushButton *>("keepImport"), Qt::LeftButton);
    // On failure the review's error text is printed.
    ASSERT_TRUE(review->questionnaire().has_value()) << review->errorText().toStdString();
    // The questionnaire is saved under the principal and not under the spouse.
    EXPECT_TRUE(loadQuestionnaire(principal_).has_value());
    EXPECT_FALSE(loadQuestionnaire(spouse_).has_value());
}

TEST_F(OpenFiles, WhatCannotBeOpenedIsSaidAndTheNextFileFollows) {
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("notes\n");
    text.close();
    // Kept to show that cancelling the picker leaves the selection as it was.
    const std::optional<QString> before = store_->selection();
    // Three files are given at once and handled in order: a text file, a PDF that is no form, then
    // a filled form.
    window_->openFiles({text.fileName(), kFixtures + "/questionnaire/letter.pdf", filledForm()});

    QMessageBox *first = waitForMessage();
    ASSERT_NE(first, nullptr);
    // The first message names the text file as not a PDF.
    EXPECT_TRUE(first->text().startsWith("notes.pdf 不是 PDF 文件")) << first->text().toStdString();
    EXPECT_EQ(shown<MemberPicker>("memberPicker"), nullptr);  // one file at a time
    // Accepting the message moves on to the next file; the second message says letter.pdf is not
    // recognised.
    first->accept();
    ASSERT_TRUE(waitFor([&] {
        QMessageBox *box = shown<QMessageBox>("openFileMessage");
        return box && box->text().startsWith("认不出 letter.pdf");
    }, 30000));
    shown<QMessageBox>("openFileMessage")->accept();

    // Cancelling the picker imports nothing and changes nothing.
    MemberPicker *picker = waitForPicker();
    ASSERT_NE(picker, nullptr);
    // Rejecting the picker for the filled form ends the run without an import.
    picker->reject();
    ASSERT_TRUE(waitFor([&] { return !window_->fileOpener()->busy(); }));
    EXPECT_EQ(store_->selection(), before);
    // The spouse's family name stays empty, so nothing from the form reached it.
    EXPECT_EQ(store_->memberProfile(caseFolder_, spouse_).name.family, "");
}

TEST_F(OpenFiles, WithoutMembersAFormHasNowhereToGo) {
    QTemporaryDir empty;
    // The store switches to an empty archive, so no member exists to receive a file.
    store_->openFolder(empty.path());
    // The blank visitor form is recognised as a form, which needs a member to go to.
    window_->openFiles({QStringLiteral(BW_FORMS_DIR) + "/imm5257e.pdf"});
    QMessageBox *box = waitForMessage();
    ASSERT_NE(box, nullptr);
    // The message says the archive has no members yet.
    EXPECT_TRUE(box->text().startsWith("档案里还没有成员")) << box->text().toStdString();
    box->accept();
    // Once the message is accepted the opener is idle again.
    EXPECT_TRUE(waitFor([&] { return !window_->fileOpener()->busy(); }));
}

} // namespace
