// The member screen driven as a consultant would: real widgets over a temporary archive, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QScrollBar>
#include <algorithm>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <memory>

#include "Forms/FormCatalog.h"
#include "Forms/MemberForms.h"
#include "Forms/WorkLocationList.h"
#include "Model/AppStore.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/FormsPanel.h"
#include "Views/Member/RecordEditor.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Fill/FormFillPage.h"
#include "Forms/FillWorkflow.h"
#include "Forms/FormValues.h"
#include "Model/MemberFiles.h"
#include "Model/RecordHistory.h"
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "Questionnaire/RespondentName.h"
#include "ViewsTestSupport.h"

namespace {

class MemberScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        ClientProfile p = demoProfile();
        p.employment.clear();
        member_ = *store_->createCase(p, demoWorkApplication(), true);
        detail_ = std::make_unique<MemberPage>(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("张三"));
        detail_->resize(1000, 800);
        detail_->show();
        settle(50);
    }
    void TearDown() override {
        detail_.reset();
        store_.reset();
        settle(0);
    }

    static std::string fileText(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    ClientProfile profileOnDisk() const {
        QFile f(member_ + "/profile.json");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        auto p = decodeProfile(f.readAll().toStdString());
        EXPECT_TRUE(p.has_value());
        return p.value_or(ClientProfile{});
    }
    VisaApplication applicationOnDisk() const {
        QFile f(member_ + "/application.json");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        auto a = decodeApplication(f.readAll().toStdString());
        EXPECT_TRUE(a.has_value());
        return a.value_or(VisaApplication{});
    }
    QLineEdit *line(RecordEditor *editor, const QString &label) {
        auto *edit = qobject_cast<QLineEdit *>(editor->valueWidget(label));
        EXPECT_NE(edit, nullptr) << label.toStdString();
        return edit;
    }
    void type(QLineEdit *edit, const QString &text) {
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);  // leaving the row writes it
        settle(20);
    }
    // The editors rebuild their rows after a choice: wait for that.
    void rebuilt() { settle(50); }

    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MemberPage> detail_;
    QString member_;
};

TEST_F(MemberScreen, ReadOnlyUntilEditingThenEachValueIsWrittenAtOnce) {
    RecordEditor *editor = detail_->profileEditor();
    EXPECT_EQ(editor->valueWidget(QStringLiteral("姓 Family name"))->metaObject()->className(), QString("QLabel"));
    detail_->setEditing(true);
    type(line(editor, QStringLiteral("姓 Family name")), QStringLiteral("WANG"));
    EXPECT_EQ(profileOnDisk().name.family, "WANG");
    EXPECT_EQ(store_->selectedMember()->profile.name.family, "WANG");

    // Undo and redo go through the file too.
    detail_->undoStack()->undo();
    EXPECT_EQ(profileOnDisk().name.family, "ZHANG");
    detail_->undoStack()->redo();
    EXPECT_EQ(profileOnDisk().name.family, "WANG");

    // A date that cannot be is marked and not stored.
    QLineEdit *dob = line(editor, QStringLiteral("出生日期 Date of birth (YYYY-MM-DD)"));
    type(dob, QStringLiteral("1985-02-30"));
    EXPECT_EQ(profileOnDisk().dob, demoProfile().dob);
    EXPECT_TRUE(dob->property("invalid").toBool());
    EXPECT_EQ(dob->text(), QStringLiteral("1985-02-30"));
    type(dob, QStringLiteral("1985-02-28"));
    EXPECT_EQ(profileOnDisk().dob, "1985-02-28");
    EXPECT_FALSE(dob->property("invalid").toBool());
}

TEST_F(MemberScreen, AFailedWriteIsSaidAndTheTypedValueStays) {
    detail_->setEditing(true);
    // The record file cannot be replaced (a folder stands in its place; file modes would not stop
    // a test run as root).
    ASSERT_TRUE(QFile::remove(member_ + "/profile.json"));
    ASSERT_TRUE(QDir().mkpath(member_ + "/profile.json"));
    QLineEdit *given = line(detail_->profileEditor(), QStringLiteral("名 Given name"));
    type(given, QStringLiteral("LEI"));
    EXPECT_EQ(given->text(), QStringLiteral("LEI"));
    EXPECT_TRUE(detail_->message().contains(QStringLiteral("无法保存"))) << detail_->message().toStdString();
    EXPECT_TRUE(QFileInfo(member_ + "/profile.json").isDir());
}

TEST_F(MemberScreen, EmploymentEntriesAreAddedAndRemoved) {
    RecordEditor *editor = detail_->profileEditor();
    detail_->setEditing(true);
    EXPECT_TRUE(profileOnDisk().employment.empty());
    // Typing into the (empty) first entry creates it.
    type(line(editor, QStringLiteral("职业 Occupation")), QStringLiteral("Engineer"));
    ASSERT_EQ(profileOnDisk().employment.size(), 1u);
    EXPECT_EQ(profileOnDisk().employment[0].occupation, "Engineer");

    QToolButton *add = nullptr;
    for (auto *b : editor->findChildren<QToolButton *>(QStringLiteral("addEntry")))
        if (b->text() == QStringLiteral("添加工作经历")) add = b;
    ASSERT_NE(add, nullptr);
    add->click();
    rebuilt();
    EXPECT_EQ(profileOnDisk().employment.size(), 2u);

    auto removeButtons = editor->findChildren<QToolButton *>(QStringLiteral("removeEntry"));
    QToolButton *removeFirst = nullptr;
    for (auto *b : removeButtons)
        if (!removeFirst && b->toolTip().contains(QStringLiteral("工作经历"))) removeFirst = b;
    ASSERT_NE(removeFirst, nullptr);
    removeFirst->click();
    rebuilt();
    ASSERT_EQ(profileOnDisk().employment.size(), 1u);
    EXPECT_EQ(profileOnDisk().employment[0].occupation, "");  // the second, empty entry is left
}

TEST_F(MemberScreen, AWorkProvinceNarrowsTheCityPicker) {
    if (!workLocationList()) GTEST_SKIP() << "the blank IMM 1295 is not among the resources";
    detail_->setTab(MemberPage::Tab::application);
    detail_->setEditing(true);
    RecordEditor *editor = detail_->applicationEditor();
    auto *province = qobject_cast<QComboBox *>(editor->valueWidget(QStringLiteral("工作省份")));
    ASSERT_NE(province, nullptr);
    // The sample's stored "BC" was shown as its code.
    EXPECT_EQ(applicationOnDisk().workProvince, workLocationList()->provinceCode("BC"));
    const int alberta = province->findText(QStringLiteral("AB"));
    ASSERT_GT(alberta, 0);
    const std::string albertaCode = province->itemData(alberta).toString().toStdString();
    province->setCurrentIndex(alberta);
    emit province->activated(alberta);
    rebuilt();  // the rows are built anew: `province` is gone
    const VisaApplication a = applicationOnDisk();
    EXPECT_EQ(a.workProvince, albertaCode);
    EXPECT_EQ(a.workCity, "");  // another province clears the city
    auto *city = qobject_cast<QComboBox *>(editor->valueWidget(QStringLiteral("工作城市")));
    ASSERT_NE(city, nullptr);
    const auto &cities = workLocationList()->cities.at(a.workProvince);
    EXPECT_EQ(city->count(), int(cities.size()) + 1);  // "—" and the province's cities only
    EXPECT_EQ(city->findText(QStringLiteral("Vancouver")), -1);
}

TEST_F(MemberScreen, AnExtraFormIsAddedToThePanelAndTheApplication) {
    FormsPanel *panel = detail_->formsPanel();
    ASSERT_NE(panel->findChild<QWidget *>(QStringLiteral("formRow-IMM1295")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("formRow-IMM5257")), nullptr);
    QToolButton *add = panel->addMenuButton();
    ASSERT_TRUE(add->isVisibleTo(panel));
    ASSERT_EQ(add->menu()->actions().size(), 1);
    add->menu()->actions().front()->trigger();
    settle(20);
    EXPECT_EQ(applicationOnDisk().extraForms, std::vector<std::string>{"IMM5257"});
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("formRow-IMM5257")), nullptr);
    EXPECT_FALSE(add->isVisibleTo(panel));  // nothing left to add

    // A filled version with its check shows on its row.
    const QString filled = member_ + "/IMM5257_ZHANG_v2.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(BW_FORMS_DIR) + "/imm5257e.pdf", filled));
    ASSERT_TRUE(saveCheckSummary(filled, CheckSummary{5, 0}));
    // An empty or cut-off file under a later version's name (an older build's failed fill) is
    // never offered as the latest.
    QFile(member_ + "/IMM5257_ZHANG_v3.pdf").open(QIODevice::WriteOnly);
    QFile cut(member_ + "/IMM5257_ZHANG_v4.pdf");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("%PDF-1.7\n" + QByteArray(4096, 'x'));
    cut.close();
    EXPECT_TRUE(formRowDetail(member_, *catalogForm("IMM5257")).startsWith(QStringLiteral("最新 v2 · ")));
    EXPECT_TRUE(formRowDetail(member_, *catalogForm("IMM5257")).contains(QStringLiteral("缺 5 项")));
}

TEST_F(MemberScreen, AReloadWhileTypingKeepsTheTypedValue) {
    detail_->setEditing(true);
    // What is typed stays unwritten until the row is left, however slow the machine.
    detail_->profileEditor()->setTypingPause(600000);
    QLineEdit *city = line(detail_->profileEditor(), QStringLiteral("出生城市 City of birth"));
    city->setFocus();
    city->selectAll();
    QTest::keyClicks(city, QStringLiteral("Shang"));
    // Another program changes the record meanwhile; the archive reloads.
    ClientProfile other = profileOnDisk();
    other.email = "new@example.com";
    ASSERT_TRUE(AppStore::saveProfile(other, member_));
    store_->reload();
    settle(20);
    EXPECT_EQ(city->text(), QStringLiteral("Shang"));
    QTest::keyClicks(city, QStringLiteral("hai"));
    QTest::keyClick(city, Qt::Key_Tab);
    settle(20);
    EXPECT_EQ(profileOnDisk().birthCity, "Shanghai");
    EXPECT_EQ(profileOnDisk().email, "new@example.com");
    EXPECT_FALSE(detail_->findChild<QLabel *>("messageText")->isVisible()) << "another field's change is no news: " << detail_->message().toStdString() << (city->hasFocus() ? " (the city row has the focus)" : "");
}

// The very field being typed in changes elsewhere: the typed value stays, the consultant is told,
// and leaving the field writes what was typed.
TEST_F(MemberScreen, AChangeElsewhereToTheFieldBeingTypedIsToldAndTheTypedValueKept) {
    detail_->setEditing(true);
    // What is typed stays unwritten until the row is left, however slow the machine.
    detail_->profileEditor()->setTypingPause(600000);
    QLineEdit *city = line(detail_->profileEditor(), QStringLiteral("出生城市 City of birth"));
    city->setFocus();
    city->selectAll();
    QTest::keyClicks(city, QStringLiteral("Shanghai"));
    ClientProfile other = profileOnDisk();
    other.birthCity = "Hangzhou";
    ASSERT_TRUE(AppStore::saveProfile(other, member_));
    store_->reload();
    settle(20);
    EXPECT_EQ(city->text(), QStringLiteral("Shanghai"));
    auto *message = detail_->findChild<QLabel *>("messageText");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains(QStringLiteral("出生城市 City of birth"))) << message->text().toStdString();
    QTest::keyClick(city, Qt::Key_Tab);
    settle(20);
    EXPECT_EQ(profileOnDisk().birthCity, "Shanghai");
}

// The questionnaire review pushed from the member screen: empty state, an import read in the
// background, option and text answers saved at once, a PDF that is no questionnaire refused.
TEST_F(MemberScreen, QuestionnaireReviewImportsAndSavesEachChange) {
    QuestionnaireReviewPage *review = detail_->openQuestionnaire();
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->questionnaire());
    QSignalSpy done(review, &QuestionnaireReviewPage::importFinished);

    review->importFile(QString(BW_FIXTURES_DIR) + "/questionnaire/letter.pdf");  // not a questionnaire
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(review->errorText().startsWith(QStringLiteral("导入失败："))) << review->errorText().toStdString();
    EXPECT_FALSE(QFile::exists(member_ + "/questionnaire.json"));

    // The client's export (no option marks drawn) names WANG XIAOMING; the member is someone else:
    // nothing is kept until the consultant says so.
    const QString exportPdf = QString(BW_FIXTURES_DIR) + "/questionnaire/inland-tr-marks-libreoffice.pdf";
    review->importFile(exportPdf);
    ASSERT_TRUE(done.wait(30000));
    ASSERT_TRUE(review->awaitingNameCheck());
    EXPECT_TRUE(review->findChild<QWidget *>("nameCheck")->isVisible());
    EXPECT_TRUE(review->nameCheckText().contains(QStringLiteral("WANG XIAOMING 王小明"))) << review->nameCheckText().toStdString();
    EXPECT_TRUE(review->nameCheckText().contains(QString::fromStdString(memberName(profileOnDisk()))));
    EXPECT_FALSE(review->questionnaire());
    EXPECT_FALSE(QFile::exists(member_ + "/questionnaire.json"));
    QTest::mouseClick(review->findChild<QPushButton *>("dropImport"), Qt::LeftButton);
    EXPECT_FALSE(review->awaitingNameCheck());
    EXPECT_FALSE(review->questionnaire());
    EXPECT_FALSE(QFile::exists(member_ + "/questionnaire.json"));
    review->importFile(exportPdf);
    ASSERT_TRUE(done.wait(30000));
    ASSERT_TRUE(review->awaitingNameCheck());
    QTest::mouseClick(review->findChild<QPushButton *>("keepImport"), Qt::LeftButton);
    EXPECT_FALSE(review->findChild<QWidget *>("nameCheck")->isVisible());
    ASSERT_TRUE(review->questionnaire());
    const auto stored = loadQuestionnaire(member_);
    ASSERT_TRUE(stored);
    const Questionnaire &q = *review->questionnaire();
    EXPECT_EQ(review->findChild<QLabel *>("summaryCount")->text(), QStringLiteral("共 %1 题").arg(q.items.size()));
    const std::int64_t open = openItemCount(q);
    ASSERT_GT(open, 0);
    EXPECT_EQ(review->findChild<QLabel *>("summaryTitle")->text(), QStringLiteral("待确认 %1 项").arg(open));

    // Choosing an option confirms the question, and the file has it at once.
    auto *choice = review->findChild<QComboBox *>("consultantChoice");
    ASSERT_NE(choice, nullptr);
    choice->setCurrentIndex(1);
    emit choice->activated(1);
    EXPECT_EQ(openItemCount(*loadQuestionnaire(member_)), open - 1);
    EXPECT_EQ(review->findChild<QLabel *>("summaryTitle")->text(), QStringLiteral("待确认 %1 项").arg(open - 1));
    // Typing into a free-text question confirms it; the text is stored as typed.
    auto *text = review->findChild<QPlainTextEdit *>("consultantText");
    ASSERT_NE(text, nullptr);
    text->setPlainText(QStringLiteral("WANG Xiaoming"));
    const auto after = loadQuestionnaire(member_);
    ASSERT_TRUE(after);
    EXPECT_TRUE(std::any_of(after->items.begin(), after->items.end(), [](const QItem &i) {
        return i.consultantValue == "WANG Xiaoming" && i.status == QStatus::confirmed;
    }));

    // Back to the member; opening again shows what was stored.
    QTest::mouseClick(review->findChild<QToolButton *>("backButton"), Qt::LeftButton);
    settle(20);
    EXPECT_EQ(detail_->questionnaireView(), nullptr);
    QuestionnaireReviewPage *again = detail_->openQuestionnaire();
    ASSERT_TRUE(again->questionnaire());
    EXPECT_EQ(openItemCount(*again->questionnaire()), open - 1);
}

// A browser's print of the export draws the option marks: each choice shows the client's option
// pre-selected and needs no confirmation; only the question left unanswered waits. A re-import
// of a file that is no questionnaire says why above the questionnaire it leaves in place.
TEST_F(MemberScreen, QuestionnaireReviewShowsTheChosenOptionsAndRefusalsOfAReimport) {
    ClientProfile wang = profileOnDisk();
    wang.name = {"WANG", "XIAOMING"};
    ASSERT_TRUE(AppStore::saveProfile(wang, member_));
    QuestionnaireReviewPage *review = detail_->openQuestionnaire();
    QSignalSpy done(review, &QuestionnaireReviewPage::importFinished);
    review->importFile(QString(BW_FIXTURES_DIR) + "/questionnaire/inland-tr-marks-chromium.pdf");
    ASSERT_TRUE(done.wait(30000));
    EXPECT_FALSE(review->awaitingNameCheck());  // the member is the respondent
    ASSERT_TRUE(review->questionnaire());
    EXPECT_EQ(review->findChild<QLabel *>("summaryTitle")->text(), QStringLiteral("待确认 1 项"));

    struct Row {
        QString qid, shown, status;
        bool hint;
    };
    auto choiceRows = [&] {
        std::vector<Row> rows;
        for (QWidget *row : review->findChildren<QWidget *>("questionRow"))
            if (auto *box = row->findChild<QComboBox *>("consultantChoice"))
                rows.push_back({row->property("qid").toString(), box->currentText(),
                                row->findChild<QLabel *>("statusBadge")->property("status").toString(),
                                row->findChild<QLabel *>("readChoiceHint")->isVisibleTo(review)});
        return rows;
    };
    const std::vector<Row> rows = choiceRows();
    ASSERT_EQ(rows.size(), 8u);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.qid.toStdString());
        if (r.qid == QLatin1String("q25")) {  // left unanswered by the client
            EXPECT_EQ(r.shown, QStringLiteral("— 未选 —"));
            EXPECT_EQ(r.status, QStringLiteral("needsConfirm"));
            EXPECT_FALSE(r.hint);
        } else {
            EXPECT_NE(r.shown, QStringLiteral("— 未选 —"));
            EXPECT_EQ(r.status, QStringLiteral("ok"));
            EXPECT_TRUE(r.hint);
        }
    }
    EXPECT_EQ(rows[0].shown, QStringLiteral("已婚 Married"));

    // Choosing the pre-selected option confirms it; the file has it at once.
    auto *marital = review->findChildren<QComboBox *>("consultantChoice").front();
    emit marital->activated(marital->currentIndex());
    EXPECT_EQ(loadQuestionnaire(member_)->items[2].status, QStatus::confirmed);
    EXPECT_EQ(loadQuestionnaire(member_)->items[2].consultantValue, "已婚 Married");
    EXPECT_EQ(choiceRows()[0].status, QStringLiteral("confirmed"));
    EXPECT_FALSE(choiceRows()[0].hint);
    // "— 未选 —" lets the client's answer stand again: the option shows, as read.
    marital->setCurrentIndex(0);
    emit marital->activated(0);
    EXPECT_EQ(choiceRows()[0].shown, QStringLiteral("已婚 Married"));
    EXPECT_EQ(choiceRows()[0].status, QStringLiteral("ok"));
    EXPECT_EQ(loadQuestionnaire(member_)->items[2].consultantValue, "");
    emit marital->activated(marital->currentIndex());

    const std::string before = fileText(member_ + "/questionnaire.json");
    review->importFile(QString(BW_FIXTURES_DIR) + "/questionnaire/letter.pdf");
    ASSERT_TRUE(done.wait(30000));
    auto *reimportError = review->findChild<QLabel *>("reimportError");
    EXPECT_TRUE(reimportError->isVisible());
    EXPECT_TRUE(reimportError->text().startsWith(QStringLiteral("导入失败："))) << reimportError->text().toStdString();
    EXPECT_EQ(review->errorText(), reimportError->text());
    EXPECT_EQ(fileText(member_ + "/questionnaire.json"), before);
    EXPECT_EQ(review->questionnaire()->items[2].consultantValue, "已婚 Married");
}

// The import sheet: a refused JSON changes nothing; an identity change is asked about; a filled
// IMM 1295 brings records and the form's own values into a new member.
// A note of the member screen ("已导入资料") ends with it: a screen pushed over the member does not
// bring it back, not even a note written while that screen was shown.
TEST_F(MemberScreen, ANoteEndsWithTheScreenPushedOverIt) {
    ImportDelivery change{ImportedRecords{ClientProfile{}, VisaApplication{}}, {}, {}};
    change.records.profile.email = "zhang.san@example.com";
    ASSERT_TRUE(detail_->applyImport(change));
    EXPECT_EQ(detail_->message(), QStringLiteral("已导入资料。"));
    FormFillPage *fill = detail_->openFill(*catalogForm("IMM1295"));
    EXPECT_EQ(detail_->message(), QString());
    change.records.profile.email = "san.zhang@example.com";
    emit fill->importShared(change);  // imported from the fill screen
    emit fill->backRequested();
    settle(50);
    EXPECT_EQ(detail_->fillView(), nullptr);
    EXPECT_EQ(detail_->message(), QString());
    EXPECT_EQ(profileOnDisk().email, "san.zhang@example.com");
}

// Scrolls `area` through its whole height and expects its pinned section header, whenever it shows,
// to cover no input of the rows under it. The number of positions where it showed.
int expectThePinnedHeaderCoversNothing(QScrollArea *area) {
    QScrollBar *bar = area->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    auto *pinned = area->findChild<QWidget *>(QStringLiteral("pinnedHeader"));
    if (!pinned) {
        ADD_FAILURE() << "no pinned header";
        return 0;
    }
    int shown = 0;
    for (int value = 0; value <= bar->maximum(); value += 37) {
        bar->setValue(value);
        settle(0);
        if (!pinned->isVisible()) continue;
        ++shown;
        const QRect covered(pinned->mapTo(area, QPoint(0, 0)), pinned->size());
        // What of each input is drawn: the part inside the viewport.
        const QRect viewport(area->viewport()->mapTo(area, QPoint(0, 0)), area->viewport()->size());
        for (QWidget *input : area->widget()->findChildren<QWidget *>()) {
            if (!qobject_cast<QLineEdit *>(input) && !qobject_cast<QComboBox *>(input) &&
                !qobject_cast<QPlainTextEdit *>(input))
                continue;
            const QRect drawn = QRect(input->mapTo(area, QPoint(0, 0)), input->size()) & viewport;
            if (!input->isVisible() || drawn.isEmpty()) continue;
            EXPECT_FALSE(covered.intersects(drawn)) << "scrolled to " << value << ": an input under the pinned header";
        }
    }
    return shown;
}

// The editor's pinned section header never covers a row, wherever the rows are scrolled to, and the
// field the keyboard moves to is in full view.
TEST_F(MemberScreen, APinnedHeaderNeverCoversARow) {
    detail_->resize(1000, 500);
    detail_->setEditing(true);
    settle(50);
    RecordEditor *editor = detail_->profileEditor();
    QScrollBar *bar = editor->verticalScrollBar();
    EXPECT_GT(expectThePinnedHeaderCoversNothing(editor), 3);

    // Tab from the row before it, the rows scrolled far away: the field comes into full view.
    QLineEdit *before = line(editor, QStringLiteral("出生日期 Date of birth (YYYY-MM-DD)"));
    QLineEdit *field = line(editor, QStringLiteral("出生城市 City of birth"));
    ASSERT_TRUE(before && field);
    before->setFocus();
    bar->setValue(bar->maximum());
    QTest::keyClick(before, Qt::Key_Tab);
    settle(20);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_GE(field->mapTo(editor->viewport(), QPoint(0, 0)).y(), 0);
}

TEST_F(MemberScreen, ImportsAskBeforeChangingWhoTheMemberIs) {
    const std::string profileBefore = fileText(member_ + "/profile.json");
    ProfileImportSheet *sheet = detail_->openImport();
    EXPECT_FALSE(sheet->importJson(QStringLiteral("{\"familyName\": 5")));
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("JSON 解析失败："))) << sheet->errorText().toStdString();
    EXPECT_EQ(fileText(member_ + "/profile.json"), profileBefore);
    delete sheet;

    QString asked;
    bool answer = false;
    detail_->setIdentityConfirmation([&](const QString &differences) {
        asked = differences;
        return answer;
    });
    ImportDelivery other{ImportedRecords{ClientProfile{}, VisaApplication{}}, {}, {}};
    other.records.profile.name.family = "CHEN";
    EXPECT_FALSE(detail_->applyImport(other));
    EXPECT_TRUE(asked.contains(QStringLiteral("姓：ZHANG → CHEN"))) << asked.toStdString();
    EXPECT_EQ(fileText(member_ + "/profile.json"), profileBefore);
    // Refused from the import sheet: the sheet stays open with why, and with what was pasted.
    {
        ProfileImportSheet *pasted = detail_->openImport();
        pasted->setSource(ProfileImportSheet::Source::json);
        const QString text = QStringLiteral("{\"familyName\": \"CHEN\"}");
        EXPECT_FALSE(pasted->importJson(text));
        EXPECT_TRUE(pasted->errorText().contains(QStringLiteral("身份不符"))) << pasted->errorText().toStdString();
        EXPECT_NE(pasted->result(), QDialog::Accepted);
        EXPECT_EQ(fileText(member_ + "/profile.json"), profileBefore);
        delete pasted;
    }
    answer = true;
    EXPECT_TRUE(detail_->applyImport(other));
    EXPECT_EQ(profileOnDisk().name.family, "CHEN");
    EXPECT_EQ(recordSnapshots(member_).size(), 1);  // the records before it are kept

    // A filled work permit form into a new, empty member.
    QTemporaryDir filledFolder;
    const FillResult filled = fillAndCheck(*catalogForm("IMM1295"), demoProfile(), demoWorkApplication(), filledFolder.path(), {});
    ASSERT_TRUE(filled.outcome) << filled.errorText;
    VisaApplication work;
    work.kind = ApplicationKind::work;
    const QString fresh = *store_->createCase(ClientProfile{}, work, true);
    MemberPage freshDetail(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("新"));
    ProfileImportSheet *pdfSheet = freshDetail.openImport();
    pdfSheet->setSource(ProfileImportSheet::Source::pdf);
    pdfSheet->runImport(filled.outcome->output);
    EXPECT_TRUE(pdfSheet->errorText().isEmpty()) << pdfSheet->errorText().toStdString();
    EXPECT_EQ(readMemberProfile(fresh)->name.family, demoProfile().name.family);
    EXPECT_FALSE(loadFormValues(fresh, "IMM1295").empty());
    delete pdfSheet;
}

// Scrolling the rows with the wheel never changes a choice the pointer passes over.
TEST_F(MemberScreen, TheWheelOverAListScrollsTheRowsAndKeepsTheChoice) {
    detail_->setEditing(true);
    RecordEditor *editor = detail_->profileEditor();
    auto *sex = qobject_cast<QComboBox *>(editor->valueWidget(QStringLiteral("性别 Sex")));
    ASSERT_TRUE(sex);
    const int chosen = sex->currentIndex();
    const int scrolled = editor->verticalScrollBar()->value();
    const QPointF at(sex->width() / 2.0, sex->height() / 2.0);
    QWheelEvent wheel(at, sex->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(sex, &wheel);
    EXPECT_EQ(sex->currentIndex(), chosen);
    EXPECT_GT(editor->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(profileOnDisk().sex, demoProfile().sex);
}

// A JSON text of application fields only, pasted into the import sheet: the application takes
// them, and the profile (its "no" to the two switches included) stays exactly as it was.
TEST_F(MemberScreen, AJSONImportChangesOnlyWhatItCarries) {
    ClientProfile p = profileOnDisk();
    p.sameAsCOR = false;
    p.applyingFrom.country = "Japan";
    p.residentialSameAsMailing = false;
    p.residential.city = "Shanghai";
    ASSERT_TRUE(store_->selectedMemberBinding()->setProfile(p));
    const std::string profileBefore = fileText(member_ + "/profile.json");
    const VisaApplication applicationBefore = applicationOnDisk();

    ProfileImportSheet *sheet = detail_->openImport();
    ASSERT_TRUE(sheet->importJson(QStringLiteral(R"({"application": {"jobTitle": "Welder", "funds": null}, "background": {}})")))
        << sheet->errorText().toStdString();
    EXPECT_EQ(fileText(member_ + "/profile.json"), profileBefore);
    VisaApplication expected = applicationBefore;
    expected.jobTitle = "Welder";
    EXPECT_EQ(applicationOnDisk(), expected);
    EXPECT_EQ(detail_->message(), QStringLiteral("已导入资料。"));
}

// The questionnaire review's pinned section title covers no answer either.
TEST_F(MemberScreen, TheQuestionnairesPinnedTitleNeverCoversAnAnswer) {
    detail_->resize(1000, 500);
    QuestionnaireReviewPage *review = detail_->openQuestionnaire();
    ASSERT_NE(review, nullptr);
    QSignalSpy done(review, &QuestionnaireReviewPage::importFinished);
    review->importFile(QString(BW_FIXTURES_DIR) + "/questionnaire/inland-tr-marks-libreoffice.pdf");
    ASSERT_TRUE(done.wait(30000));
    ASSERT_TRUE(review->awaitingNameCheck());  // another respondent's export: kept on the consultant's word
    QTest::mouseClick(review->findChild<QPushButton *>("keepImport"), Qt::LeftButton);
    ASSERT_TRUE(review->questionnaire());
    settle(50);
    auto *list = review->findChild<QScrollArea *>(QStringLiteral("questionnaireList"));
    ASSERT_TRUE(list);
    EXPECT_GT(expectThePinnedHeaderCoversNothing(list), 3);
}

TEST(RecordEditorLabels, LabelColumnFollowsTheContentWidth) {
    EXPECT_EQ(RecordEditor::labelWidthFor(0), 230);
    EXPECT_EQ(RecordEditor::labelWidthFor(291), 140);
    EXPECT_EQ(RecordEditor::labelWidthFor(800), 394);
}

} // namespace
