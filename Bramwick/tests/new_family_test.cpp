// A new client entered by hand, as a consultant would: every record typed or chosen in the member
// screen's editors (no import), then the form filled (IMM 5257 for a visitor, IMM 1295 for a worker); what is left is only what the form itself
// asks, and answering it on the fill screen passes the form's own check.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "Forms/FormCatalog.h"
#include "Model/AppStore.h"
#include "Model/MemberFiles.h"
#include "Views/Fill/FormFillPage.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/RecordEditor.h"
#include "ViewsTestSupport.h"

namespace {

// One entry as typed: the section, the row, and the text typed (a list's choice by its words).
struct Entry {
    const char *section;
    const char *row;
    const char *value;
};

class NewFamily : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(archive_.isValid());
        store_ = std::make_unique<AppStore>(AppStore::StartUp::none);
        store_->openFolder(archive_.path());
        VisaApplication visit;
        visit.kind = ApplicationKind::visit;
        member_ = *store_->createCase(ClientProfile{}, visit, true);
        detail_ = std::make_unique<MemberPage>(store_.get(), *store_->selectedMemberBinding(), QStringLiteral("新客户"));
        detail_->resize(1100, 800);
        detail_->show();
        settle(50);
    }
    void TearDown() override {
        detail_.reset();
        store_.reset();
        settle(0);
    }

    // Types or chooses one value in the editor, as the keyboard and mouse would.
    void enter(RecordEditor *editor, const Entry &e) {
        const QString section = QString::fromUtf8(e.section), row = QString::fromUtf8(e.row);
        const QString value = QString::fromUtf8(e.value);
        QWidget *widget = editor->valueWidget(section, row);
        ASSERT_TRUE(widget) << e.section << " / " << e.row;
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            if (box->isEditable()) {
                // A long list: typing filters it, leaving the field takes the choice typed.
                box->setFocus();
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), value);
                // The filtered list: the first choice that holds the words, taken with Enter.
                QAbstractItemView *filtered = box->completer()->popup();
                ASSERT_TRUE(filtered->isVisible()) << e.row << ": no choice holds " << e.value;
                QTest::keyClick(filtered, Qt::Key_Down);
                QTest::keyClick(filtered, Qt::Key_Return);
            } else {
                // The choice by its words, or the first that holds them ("Female" for "女 F Female").
                int at = box->findText(value);
                if (at < 0) at = box->findText(value, Qt::MatchContains);
                ASSERT_GE(at, 0) << e.row << ": no choice " << e.value;
                box->setCurrentIndex(at);
                emit box->activated(at);
            }
            settle(30);  // rows that depend on the choice appear
            return;
        }
        if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
            text->setFocus();
            QTest::keyClicks(text, value);
            QTest::keyClick(text, Qt::Key_Tab);  // Tab leaves a text box
            settle(10);
            return;
        }
        auto *line = qobject_cast<QLineEdit *>(widget);
        ASSERT_TRUE(line) << e.row << " is a " << widget->metaObject()->className();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, value);
        QTest::keyClick(line, Qt::Key_Tab);
        settle(10);
    }

    // Types a new applicant's records and application in the member screen, fills the form of the
    // application, answers what only the form asks, and expects the form's own check to pass.
    void typeAndPass(ApplicationKind kind) {
        if (kind == ApplicationKind::work) {
            VisaApplication work;
            work.kind = ApplicationKind::work;
            ASSERT_TRUE(detail_->setApplication(work));
            settle(30);
        }
        detail_->setEditing(true);
        const char *personal = "个人信息 Personal details", *residence = "当前居住国 Current country of residence",
                   *previous = "曾居住国家 Previous countries of residence", *marriage = "婚姻状况 Marital status",
                   *languages = "语言 Languages", *passport = "护照 Passport",
                   *natID = "国民身份证 National identity document", *usCard = "美国 PR 卡 US permanent resident card",
                   *mailing = "邮寄地址 Mailing address", *phone = "电话 Telephone", *contact = "传真与邮箱 Fax and email",
                   *education = "教育 Education", *job = "工作经历 Employment", *declarations = "背景声明 Background information";
        const Entry profile[] = {
            {personal, "服务语言 Service in", "英语 English"},
            {personal, "姓 Family name", "CHEN"},
            {personal, "名 Given name", "JING"},
            {personal, "曾用其他姓名 Used another name", "否 No"},
            {personal, "性别 Sex", "Female"},
            {personal, "出生日期 Date of birth (YYYY-MM-DD)", "1990-04-12"},
            {personal, "出生城市 City of birth", "Hangzhou"},
            {personal, "出生国家 Country of birth", "China"},
            {personal, "国籍 Citizenship", "China"},
            {residence, "国家 Country", "China"},
            {residence, "身份 Status", "citizen"},  // typed: the one choice holding the word
            {previous, "过去五年曾在其他国家居住超过六个月", "否 No"},
            {marriage, "婚姻状况 Marital status", "未婚 Single"},
            {marriage, "曾有婚姻或同居关系 Previously married", "否 No"},
            {languages, "母语 Native language", "Chinese"},
            {languages, "能用英语/法语沟通 Able to communicate in", "英语 English"},
            {languages, "参加过英语/法语语言考试 Language test", "否 No"},
            {passport, "号码 Number", "EH1234567"},
            {passport, "签发国 Country of issue", "CHN (China)"},
            {passport, "签发日 Issue date (YYYY-MM-DD)", "2022-03-01"},
            {passport, "到期日 Expiry date (YYYY-MM-DD)", "2032-02-28"},
            {natID, "持有国民身份证", "否 No"},
            {usCard, "持有美国绿卡", "否 No"},
            {mailing, "门牌号 Street no.", "12"},
            {mailing, "街道 Street", "Wensan Road"},
            {mailing, "城市 City/Town", "Hangzhou"},
            {mailing, "国家 Country", "China"},
            {mailing, "邮编 Postal code", "310012"},
            {phone, "类型 Type", "手机 Cellular"},
            {phone, "国家代码 Country code（加拿大/美国为 1）", "86"},
            {phone, "号码 Number", "13800001111"},
            {contact, "电子邮箱 Email", "chenjing@example.com"},
            {education, "受过中学以上教育 Post-secondary education", "否 No"},
            {job, "起 From (YYYY-MM)", "2015-07"},
            {job, "职业 Occupation", "Designer"},
            {job, "雇主 Employer", "West Lake Studio"},
            {job, "城市 City/Town", "Hangzhou"},
            {job, "国家 Country", "China"},
            {declarations, "1A 两年内本人或家人患肺结核或密切接触过肺结核病人", "否 No"},
            {declarations, "1B 有需要社会或医疗服务的身体或精神疾病", "否 No"},
            {declarations, "2A 曾在加拿大逾期居留、无授权学习或工作", "否 No"},
            {declarations, "2B 曾被拒签、拒绝入境或被要求离开任何国家", "否 No"},
            {declarations, "2C 曾申请进入或留在加拿大", "否 No"},
            {declarations, "3A 曾在任何国家犯罪、被捕、被起诉或被定罪", "否 No"},
            {declarations, "4A 曾服役于军队、民兵、民防、安全组织或警察", "否 No"},
            {declarations, "5 曾参加或关联主张暴力的政党或组织", "否 No"},
            {declarations, "6 曾目睹或参与虐待囚犯或平民、抢劫或亵渎宗教场所", "否 No"},
        };
        for (const Entry &e : profile) enter(detail_->profileEditor(), e);

        detail_->setTab(MemberPage::Tab::application);
        settle(30);
        const char *apply = "申请", *visit = "访问详情 Details of visit", *contact1 = "加拿大联系人 1 Contact in Canada",
                   *work = "工作许可";
        const Entry trip[] = {
            {apply, "签证类型 Visa type", "访问签证 Visitor Visa"},
            {visit, "访问目的 Purpose of visit", "Tourism"},
            {visit, "入境日 From (YYYY-MM-DD)", "2027-06-01"},
            {visit, "离境日 To (YYYY-MM-DD)", "2027-06-21"},
            {visit, "可用资金（加元）Funds (CAD)", "20000"},
            {contact1, "姓名或机构 Name", "Maple Hotel"},
            {contact1, "与申请人关系 Relationship to me", "Hotel"},
            {contact1, "加拿大地址 Address in Canada", "100 Queen St W, Toronto, ON M5H 2N2"},
        };
        const Entry permit[] = {
            {work, "工签类型", "Open Work Permit"},
            {work, "雇主名称", "Maple Design Inc."},
            {work, "雇主地址", "200 Bay St, Toronto, ON M5J 2J5"},
            {work, "工作省份", "ON"},
            {work, "工作城市", "Toronto"},
            {work, "工作地点地址", "200 Bay St, Toronto"},
            {work, "职位名称", "Graphic Designer"},
            {work, "职责简述", "Designs print and web material."},
            {work, "工作起 (YYYY-MM-DD)", "2027-06-01"},
            {work, "工作止 (YYYY-MM-DD)", "2028-05-31"},
        };
        if (kind == ApplicationKind::visit)
            for (const Entry &e : trip) enter(detail_->applicationEditor(), e);
        else
            for (const Entry &e : permit) enter(detail_->applicationEditor(), e);
        detail_->setEditing(false);

        const std::optional<ClientProfile> stored = readMemberProfile(member_);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name.family, "CHEN");
        EXPECT_EQ(stored->sex, "Female");          // the form's own code
        EXPECT_EQ(stored->citizenship, "202");     // China
        EXPECT_EQ(stored->background.criminal, false);
        if (kind == ApplicationKind::visit) {
            EXPECT_EQ(readMemberApplication(member_)->purpose, "02");  // Tourism
        }

        const FormMapping *form = catalogForm(kind == ApplicationKind::visit ? "IMM5257" : "IMM1295");
        ASSERT_TRUE(form);
        FormFillPage *sheet = detail_->openFill(*form);
        ASSERT_TRUE(waitFor([&] { return sheet->rowsBuilt(); }, 20000));
        auto fill = [sheet] {
            auto *button = sheet->findChild<QPushButton *>(QStringLiteral("fillButton"));
            ASSERT_TRUE(button && button->isEnabled());
            button->click();
            ASSERT_TRUE(waitFor([&] { return !sheet->busy() && sheet->rowsBuilt(); }, 60000));
        };
        fill();
        ASSERT_TRUE(sheet->result()) << sheet->errorText().toStdString();

        // Only the form's own questions are left: each is a row of the fill screen, not of the records.
        ASSERT_FALSE(sheet->showSuccess());
        for (const BWIssue &issue : sheet->errorList())
            EXPECT_FALSE(form->fields.count(issue.path)) << issue.path << " is a record's, yet still missing";
        for (const BWIssue &issue : sheet->errorList()) {
            QWidget *row = sheet->rowWidget(issue.path);
            ASSERT_TRUE(row) << issue.path;
            const auto choices = row->findChildren<QToolButton *>();
            ASSERT_EQ(choices.size(), 3) << issue.path << " is not a yes/no question";
            choices[1]->click();  // yes: the consent
        }
        fill();
        EXPECT_TRUE(sheet->showSuccess()) << sheet->errorList().size() << " issues left, the first "
                                          << (sheet->errorList().empty() ? "" : sheet->errorList().front().path);
    }

    QTemporaryDir archive_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MemberPage> detail_;
    QString member_;
};

TEST_F(NewFamily, AVisitorTypedThroughTheEditorsPassesOnceTheFormsOwnQuestionsAreAnswered) {
    typeAndPass(ApplicationKind::visit);
}

TEST_F(NewFamily, AWorkerTypedThroughTheEditorsPassesOnceTheFormsOwnQuestionsAreAnswered) {
    typeAndPass(ApplicationKind::work);
}

}  // namespace
