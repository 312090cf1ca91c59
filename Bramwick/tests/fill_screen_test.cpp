// The fill screen driven as a consultant would: a member's IMM 5257 opened from the member screen
// over a temporary archive and the real blank form, filled, its issues stepped through and put
// right until the form's own checks pass.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "EngineClient/Bramwick.h"
#include "Forms/ConfirmationSheet.h"
#include "Forms/FillWorkflow.h"
#include "Forms/SchemaCache.h"
#include "Forms/UnansweredQuestions.h"
#include "Forms/FormCatalog.h"
#include "Model/MemberFiles.h"
#include "Forms/FormValues.h"
#include "Forms/MemberForms.h"
#include "Model/BackgroundJob.h"
#include "Model/AppStore.h"
#include "Model/SampleData.h"
#include "Views/Common/LazyDropdown.h"
#include "Views/Common/SegmentedControl.h"
#include "Views/Fill/FormFillPage.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Member/MemberPage.h"
#include "ViewsTestSupport.h"

namespace {

class FillScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        VisaApplication visit;
        visit.kind = ApplicationKind::visit;
        member_ = *store_->createCase(ClientProfile{}, visit, true);
        detail_ = std::make_unique<MemberPage>(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("新成员"));
        detail_->setIdentityConfirmation([](const QString &) { return true; });
        detail_->resize(1100, 800);
        detail_->show();
        settle(50);
    }
    void TearDown() override {
        detail_.reset();
        store_.reset();
        settle(0);
    }

    FormFillPage *open(const char *formId) {
        const FormMapping *form = catalogForm(formId);
        EXPECT_NE(form, nullptr);
        FormFillPage *sheet = detail_->openFill(*form);
        EXPECT_TRUE(waitFor([&] { return sheet->rowsBuilt(); }, 20000));
        return sheet;
    }
    static void fill(FormFillPage *sheet) {
        auto *button = sheet->findChild<QPushButton *>(QStringLiteral("fillButton"));
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        EXPECT_TRUE(sheet->busy());
        ASSERT_TRUE(waitFor([&] { return !sheet->busy() && sheet->rowsBuilt(); }, 60000));
    }
    static QString text(FormFillPage *sheet, const char *name) {
        auto *l = sheet->findChild<QLabel *>(QString::fromLatin1(name));
        return l && l->isVisible() ? l->text() : QString();
    }
    // Whether the row lies inside the visible part of the rows area.
    static bool shown(FormFillPage *sheet, QWidget *row) {
        QScrollArea *area = sheet->rowsArea();
        const int top = row->mapTo(area->viewport(), QPoint(0, 0)).y();
        return top >= 0 && top + row->height() <= area->viewport()->height();
    }

    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MemberPage> detail_;
    QString member_;
};

TEST_F(FillScreen, AnEmptyMembersFormIsFilledCheckedAndItsIssuesSteppedThrough) {
    FormFillPage *sheet = open("IMM5257");
    ASSERT_TRUE(sheet->errorText().isEmpty()) << sheet->errorText().toStdString();
    ASSERT_GT(sheet->views().size(), 150u);
    fill(sheet);
    ASSERT_TRUE(sheet->result()) << sheet->errorText().toStdString();
    EXPECT_TRUE(sheet->outputPath().endsWith(QStringLiteral("IMM5257_applicant_v1.pdf"))) << sheet->outputPath().toStdString();

    // The counts are the engine's own check of the file written, and the yes/no questions nobody
    // has answered, which the forms' scripts let pass.
    BWValidation engine = Bramwick::validate(sheet->outputPath().toStdString());
    const auto unanswered = unansweredQuestions(*catalogForm("IMM5257"), SchemaCache::lookup("IMM5257"),
                                                *readMemberProfile(member_), *readMemberApplication(member_));
    EXPECT_GE(unanswered.size(), 9u);
    addUnansweredQuestions(engine, unanswered);
    EXPECT_EQ(*sheet->result(), engine);
    // Each is shown as the applicant's question to answer, not as a gap in the records.
    for (const BWIssue &question : unanswered)
        if (QWidget *row = sheet->rowWidget(question.path)) {
            EXPECT_TRUE(row->toolTip().contains(QStringLiteral("申请人尚未回答"))) << question.path;
        }
    ASSERT_FALSE(engine.missing.empty());
    EXPECT_EQ(text(sheet, "issueHeadline"), QStringLiteral("还有 %1 项必填缺失、%2 项格式错误")
                                                 .arg(engine.missing.size())
                                                 .arg(engine.formatErr.size()));
    const auto errors = sheet->errorList();
    const int count = int(errors.size());
    EXPECT_EQ(text(sheet, "issuePosition"), QStringLiteral("1/%1").arg(count));

    // "下一个" walks the issues in order, each row scrolled into view and marked, and wraps round.
    int scrolledTo = 0;
    for (int i = 1; i <= count; ++i) {
        auto *next = sheet->findChild<QToolButton *>(QStringLiteral("nextError"));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->toolTip(), QStringLiteral("下一个错误 (F3)"));
        next->click();
        settle(10);
        const int at = i % count;
        EXPECT_EQ(sheet->errorCursor(), at);
        EXPECT_EQ(text(sheet, "issuePosition"), QStringLiteral("%1/%2").arg(at + 1).arg(count));
        QWidget *row = sheet->rowWidget(errors[size_t(at)].path);
        if (!row) continue;  // an issue of a question the form shows no row for
        EXPECT_TRUE(shown(sheet, row)) << errors[size_t(at)].path << " y=" << row->mapTo(sheet->rowsArea()->viewport(), QPoint(0, 0)).y()
            << " h=" << row->height() << " vh=" << sheet->rowsArea()->viewport()->height() << " v=" << sheet->rowsArea()->verticalScrollBar()->value()
            << " max=" << sheet->rowsArea()->verticalScrollBar()->maximum();
        EXPECT_FALSE(row->toolTip().isEmpty());
        ++scrolledTo;
    }
    EXPECT_GT(scrolledTo, count / 2);
    sheet->step(-1);
    EXPECT_EQ(sheet->errorCursor(), count - 1);
}

// Every row shows what the last check said of its question, and a fill that leaves the same rows
// on screen marks them where they stand instead of making them again.
TEST_F(FillScreen, EachFillMarksExactlyTheRowsOfItsIssues) {
    FormFillPage *sheet = open("IMM5257");
    auto marksMatchTheCheck = [&] {
        int marked = 0;
        for (const FillRow &view : sheet->views()) {
            QWidget *row = sheet->rowWidget(view.path);
            if (!row) continue;
            const bool inError = sheet->errorPaths().contains(view.path);
            auto *name = row->findChild<QLabel *>(QStringLiteral("rowLabel"));
            EXPECT_EQ(row->property("inError").toBool(), inError) << view.path;
            EXPECT_EQ(name->styleSheet().contains(QStringLiteral("color")), inError) << view.path;
            marked += inError;
        }
        return marked;
    };
    fill(sheet);
    ASSERT_TRUE(sheet->result());
    EXPECT_GT(marksMatchTheCheck(), 5);

    // An own yes/no question the check named answered "No", then filled again.
    SegmentedControl *answer = nullptr;
    std::string answered;
    for (const BWIssue &issue : sheet->errorList())
        if (QWidget *row = sheet->rowWidget(issue.path))
            if ((answer = row->findChild<SegmentedControl *>())) {
                answered = issue.path;
                break;
            }
    ASSERT_TRUE(answer) << "no yes/no question among the issues";
    QWidget *rowBefore = sheet->rowWidget(answered);
    const auto choices = answer->findChildren<QAbstractButton *>();
    ASSERT_EQ(choices.size(), 3);
    choices[2]->click();  // "否 No"
    ASSERT_EQ(sheet->localValue(answered), QStringLiteral("N"));
    fill(sheet);
    EXPECT_FALSE(sheet->errorPaths().contains(answered));
    ASSERT_TRUE(sheet->result());
    EXPECT_EQ(sheet->rowWidget(answered), rowBefore) << "the rows were made again";
    marksMatchTheCheck();
}

// The confirmation sheet is the fill screen on paper: after a fill of the sample visitor's form the
// screen's rows and the sheet's rows are the same questions in the same order, labels and values.
TEST_F(FillScreen, TheConfirmationSheetShowsTheScreensRows) {
    ASSERT_TRUE(store_->updateMemberProfile(demoProfile(), QFileInfo(member_).path(), member_));
    VisaApplication visit = demoApplication();
    ASSERT_TRUE(store_->updateMemberApplication(visit, QFileInfo(member_).path(), member_));
    settle(20);
    FormFillPage *sheet = open("IMM5257");
    fill(sheet);
    ASSERT_TRUE(sheet->result());
    const FormMapping *form = catalogForm("IMM5257");
    const ConfirmationSheet paper = confirmationSheet(*form, demoProfile(), visit, {});
    ASSERT_TRUE(paper.problem.empty()) << paper.problem;

    std::vector<std::string> screenPaths;
    for (QWidget *row : sheet->rowsArea()->widget()->findChildren<QWidget *>(QStringLiteral("fillRow")))
        screenPaths.push_back(row->property("path").toString().toStdString());
    std::vector<std::string> paperPaths;
    for (const ConfirmationRow &row : paper.rows) paperPaths.push_back(row.path);
    EXPECT_EQ(paperPaths, screenPaths);
    for (const ConfirmationRow &row : paper.rows) {
        QWidget *shown = sheet->rowWidget(row.path);
        if (!shown) continue;
        const QString label = shown->findChild<QLabel *>(QStringLiteral("rowLabel"))->text();
        EXPECT_TRUE(label.contains(QString::fromStdString(row.english).toHtmlEscaped())) << row.path;
        if (auto *value = shown->findChild<QLabel *>(QStringLiteral("rowValue"))) {
            EXPECT_EQ(value->text(), row.value.empty() ? QStringLiteral("—") : QString::fromStdString(row.value)) << row.path;
        }
    }
}

TEST_F(FillScreen, MissingValuesEnteredUntilTheFormsOwnChecksPass) {
    FormFillPage *sheet = open("IMM5257");
    // The records from the sample client, through the screen's import sheet.
    auto *import = qobject_cast<ProfileImportSheet *>(sheet->openImport());
    ASSERT_TRUE(import);
    import->setSource(ProfileImportSheet::Source::demo);
    import->runImport();
    settle(20);
    fill(sheet);
    ASSERT_TRUE(sheet->result()) << sheet->errorText().toStdString();
    EXPECT_TRUE(sheet->outputPath().endsWith(QStringLiteral("IMM5257_ZHANG_v1.pdf"))) << sheet->outputPath().toStdString();

    // What is left are the form's own yes/no questions: answered on their rows ("No" to the
    // background questions, "Yes" to the consent), then filled again, until nothing is missing.
    for (int round = 0; round < 3 && !sheet->showSuccess(); ++round) {
        ASSERT_TRUE(sheet->result()) << sheet->errorText().toStdString();
        ASSERT_FALSE(sheet->errorList().empty());
        for (const BWIssue &issue : sheet->errorList()) {
            QWidget *row = sheet->rowWidget(issue.path);
            ASSERT_TRUE(row) << issue.path;
            const auto choices = row->findChildren<QToolButton *>();
            ASSERT_EQ(choices.size(), 3) << issue.path << " is not a yes/no question";
            const bool consent = issue.path.find("Consent") != std::string::npos;
            choices[consent ? 1 : 2]->click();
        }
        fill(sheet);
    }
    ASSERT_TRUE(sheet->showSuccess()) << sheet->errorList().size() << " issues left";
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("doneButton"))->isVisible());
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("fillButton"))->isVisible());
    EXPECT_FALSE(text(sheet, "outputName").isEmpty());
    EXPECT_FALSE(text(sheet, "readerStep").isEmpty());
    ASSERT_TRUE(sheet->outputInfo());
    EXPECT_EQ(sheet->outputInfo()->form, "IMM5257");

    // The answers were kept as they were given: the values file holds them, and a screen opened
    // again shows them.
    const FormValues stored = loadFormValues(member_, "IMM5257");
    EXPECT_EQ(stored.at("form1.Page3.Signature.Consent0.Choice"), "Y");
    sheet->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
    settle(20);
    EXPECT_EQ(detail_->fillView(), nullptr);
    FormFillPage *again = open("IMM5257");
    EXPECT_EQ(again->localValue("form1.Page3.Signature.Consent0.Choice"), QStringLiteral("Y"));
}

// A screen closed before its rows are read writes nothing over the form's stored values.
TEST_F(FillScreen, ClosingWhileLoadingKeepsTheStoredValues) {
    ASSERT_TRUE(saveFormValues(member_, "IMM5257", {{"form1.Page3.Signature.Consent0.Choice", "Y"}}));
    {
        FormFillPage sheet(*catalogForm("IMM5257"), ClientProfile{}, VisaApplication{}, member_);
        EXPECT_TRUE(sheet.loading());
    }
    settle(200);
    EXPECT_EQ(loadFormValues(member_, "IMM5257").size(), 1u);
}

// A fill that cannot run says why on the screen and writes nothing into the member folder.
// A check that did not run to its end is never shown as passed: what it found so far is listed
// with the reason; a whole check that passes shows the fields the form only colours red.
TEST_F(FillScreen, AnIncompleteCheckNeverReadsAsPassed) {
    FormFillPage *sheet = open("IMM5257");
    fill(sheet);
    ASSERT_TRUE(sheet->result()) << sheet->errorText().toStdString();
    const BWValidation found = *sheet->result();
    ASSERT_FALSE(found.missing.empty());

    BWValidation partial;
    partial.full = false;
    partial.incomplete = {"validateEmail: TypeError: cannot read property 'split' of undefined"};
    sheet->showCheck(partial, sheet->outputPath(), sheet->outputInfo());
    settle(10);
    EXPECT_FALSE(sheet->showSuccess());
    EXPECT_EQ(text(sheet, "issueHeadline"), QStringLiteral("未能完整校验"));
    EXPECT_TRUE(text(sheet, "incompleteReason").contains(QStringLiteral("validateEmail: TypeError")))
        << text(sheet, "incompleteReason").toStdString();
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("fillButton"))->isVisible());

    partial.missing = found.missing;
    sheet->showCheck(partial, sheet->outputPath(), sheet->outputInfo());
    settle(10);
    EXPECT_FALSE(sheet->showSuccess());
    EXPECT_EQ(text(sheet, "issueHeadline"),
              QStringLiteral("未能完整校验：已查到 %1 项必填缺失、0 项格式错误").arg(found.missing.size()));
    EXPECT_EQ(text(sheet, "issuePosition"), QStringLiteral("1/%1").arg(found.missing.size()));

    BWValidation whole;
    whole.full = true;
    whole.warnings = {{"form1.Page2.ContactInformation.contact.FaxEmail.Email", "E-mail address"}};
    sheet->showCheck(whole, sheet->outputPath(), sheet->outputInfo());
    settle(10);
    EXPECT_TRUE(sheet->showSuccess());
    EXPECT_TRUE(text(sheet, "checkWarnings").contains(QStringLiteral("E-mail address"))) << text(sheet, "checkWarnings").toStdString();
}

// Closing the screen (or quitting) while a fill runs: the fill finishes its files in the
// background and is waited for; no script process remains and no version is half written.
TEST_F(FillScreen, ClosingWhileAFillRunsLeavesNoHalfWrittenVersion) {
    FormFillPage *sheet = open("IMM5257");
    auto *button = sheet->findChild<QPushButton *>(QStringLiteral("fillButton"));
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    ASSERT_TRUE(sheet->busy());
    detail_.reset();  // the screen and its member page go while the fill runs
    waitForBackgroundJobs();
    settle(10);
    // Children are listed under the thread that started them.
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream children("/proc/self/task/" + task.toStdString() + "/children");
        std::string child;
        EXPECT_FALSE(children >> child) << "a process left running: " << child;
    }
    for (const QString &name : QDir(member_).entryList({"IMM*.pdf"}, QDir::Files))
        EXPECT_TRUE(looksLikeWholePdf(member_ + "/" + name)) << name.toStdString();
}

TEST_F(FillScreen, AFailedFillIsShownAndWritesNothing) {
    FormMapping broken = *catalogForm("IMM5257");
    broken.blank = "no-such-blank";
    const QStringList before = QDir(member_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    FormFillPage *sheet = detail_->openFill(broken);
    ASSERT_TRUE(waitFor([&] { return sheet->rowsBuilt(); }, 20000));
    fill(sheet);
    EXPECT_FALSE(sheet->result());
    EXPECT_TRUE(sheet->errorText().contains(QStringLiteral("no-such-blank.pdf"))) << sheet->errorText().toStdString();
    EXPECT_EQ(text(sheet, "errorText"), sheet->errorText());
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("fillButton"))->isEnabled());
    EXPECT_EQ(QDir(member_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A filled work permit form imported on the screen of a new member's IMM 1295: the records reach
// the member and the locked rows, the form's own answers reach the editable rows.
TEST_F(FillScreen, AFilledFormImportedOnTheScreenFillsItsRows) {
    QTemporaryDir filledFolder;
    const FillResult filled = fillAndCheck(*catalogForm("IMM1295"), demoProfile(), demoWorkApplication(),
                                           filledFolder.path(), {{"form1.Page4.Consent0.Choice", "Y"}});
    ASSERT_TRUE(filled.outcome) << filled.errorText;

    VisaApplication work;
    work.kind = ApplicationKind::work;
    const QString fresh = *store_->createCase(ClientProfile{}, work, true);
    MemberPage detail(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("新"));
    detail.setIdentityConfirmation([](const QString &) { return true; });
    detail.resize(1100, 800);
    detail.show();
    FormFillPage *sheet = detail.openFill(*catalogForm("IMM1295"));
    ASSERT_TRUE(waitFor([&] { return sheet->rowsBuilt(); }, 20000));
    auto familyRow = [&] {
        for (const FillRow &v : sheet->views())
            if (v.readonly && v.conceptKey && *v.conceptKey == "name.family") return v.value;
        return std::string("(no row)");
    };
    EXPECT_EQ(familyRow(), "");

    auto *import = qobject_cast<ProfileImportSheet *>(sheet->openImport());
    ASSERT_TRUE(import);
    EXPECT_EQ(import->source(), ProfileImportSheet::Source::pdf);
    import->runImport(filled.outcome->output);
    settle(20);
    EXPECT_EQ(readMemberProfile(fresh)->name.family, demoProfile().name.family);
    EXPECT_EQ(familyRow(), demoProfile().name.family);
    EXPECT_EQ(sheet->localValue("form1.Page4.Consent0.Choice"), QStringLiteral("Y"));
    EXPECT_EQ(loadFormValues(fresh, "IMM1295").at("form1.Page4.Consent0.Choice"), "Y");
}

// The form's own answers are written as they are typed, ticked or chosen; a cleared one goes.
TEST_F(FillScreen, OwnAnswersAreWrittenAsTheyChange) {
    const std::string boxPath = "form1.Page3.LCP.Caregiver.ChildCare";
    ASSERT_TRUE(saveFormValues(member_, "IMM1295", {{boxPath, "0"}}));
    FormFillPage *sheet = open("IMM1295");
    const FillRow *text = nullptr;
    for (const FillRow &v : sheet->views())
        if (!text && !v.readonly && v.type != "dropdown" && v.type != "yesno" && v.type != "checkbox") text = &v;
    ASSERT_TRUE(text);
    auto *edit = sheet->rowWidget(text->path)->findChild<QLineEdit *>();
    ASSERT_TRUE(edit) << text->path;
    QTest::keyClicks(edit, QStringLiteral("Toronto"));
    EXPECT_EQ(loadFormValues(member_, "IMM1295").at(text->path), "Toronto");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_FALSE(loadFormValues(member_, "IMM1295").contains(text->path));

    // A stored "0" shows off; ticking stores "1", unticking removes it.
    ASSERT_TRUE(sheet->rowWidget(boxPath));
    auto *check = sheet->rowWidget(boxPath)->findChild<QCheckBox *>();
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_EQ(loadFormValues(member_, "IMM1295").at(boxPath), "1");
    check->click();
    EXPECT_FALSE(loadFormValues(member_, "IMM1295").contains(boxPath));
}

TEST(LazyDropdownTitle, NothingChosenAnOptionsLabelOrTheValueItself) {
    const std::vector<BWFieldOption> options{{"M", "Male"}, {"F", "Female"}};
    EXPECT_EQ(LazyDropdown::titleFor(options, QString()), QStringLiteral("— 未选 —"));
    EXPECT_EQ(LazyDropdown::titleFor(options, QStringLiteral("F")), QStringLiteral("Female"));
    EXPECT_EQ(LazyDropdown::titleFor(options, QStringLiteral("Other")), QStringLiteral("Other"));
    EXPECT_EQ(LazyDropdown::titleFor({}, QStringLiteral("X")), QStringLiteral("X"));
}

}  // namespace
