/*
 * Builds the assistant panel from top to bottom: a header whose close button emits closeRequested,
 * skill chips in a grid whose column count follows the width, a scrolling conversation, and an
 * input bar that only displays. The conversation is recomputed by the static conversation() and
 * redrawn as new bubbles whenever the subject changes or a form's questions finish reading. Form
 * questions are read at most once per form in the background; forms_, reading_ and unread_ record
 * which forms are done, in flight or failed, so each rebuild knows whether to wait or to report.
 */
#include "Views/Assistant/AIChatPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"
#include "Model/BackgroundJob.h"
#include "Views/Assistant/AIBubble.h"
#include "Views/Common/Icons.h"
#include "Views/Common/LayoutClearing.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {


// A chip column is at least 120 px wide, and chips are 6 px apart both ways; layoutChips derives
// the column count from both values.
constexpr int chipMinColumn = 120;
constexpr int chipSpacing = 6;

QWidget *chip(const QString &name) {
    auto *w = new QWidget;
    w->setObjectName("skillChip");
    w->setProperty("skill", name);
    w->setAttribute(Qt::WA_StyledBackground);
    QColor bg = Icons::accent();
    bg.setAlphaF(0.12);
    // The style sheet is scoped to the object name, so its background and rounding reach the chip
    // itself and not its icon or label.
    w->setStyleSheet(QString("QWidget#skillChip { background: rgba(%1,%2,%3,%4); border-radius: 11px; }")
                         .arg(bg.red()).arg(bg.green()).arg(bg.blue()).arg(bg.alphaF()));
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(4);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap("puzzlepiece.extension", 12, Icons::accent()));
    h->addWidget(icon);
    auto *t = label(name, Style::caption);
    h->addWidget(t, 1);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

} // namespace

// The order of this list is the order the chips are placed in the grid.
QStringList AIChatPanel::defaultSkills() {
    return {QCoreApplication::translate("AIChatPanel", "IRCC 5257 校对"),
            QCoreApplication::translate("AIChatPanel", "护照有效期规则"),
            QCoreApplication::translate("AIChatPanel", "资金证明核查"),
            QCoreApplication::translate("AIChatPanel", "旅行史一致性")};
}

std::vector<AIMessage> AIChatPanel::conversation(const std::optional<QString> &clientName,
                                                 const std::optional<CheckedRecords> &records, const std::string &today,
                                                 const FormQuestions *form, bool formUnread) {
    using R = AIMessage::Role;
    using Severity = MemberFinding::Severity;
    // Builds one message; the severity defaults to fine, which is what the request and the notes
    // carry.
    auto m = [](R role, const QString &text, Severity severity = Severity::fine) {
        AIMessage msg;
        msg.role = role;
        msg.text = text;
        msg.severity = severity;
        return msg;
    };
    // With no member selected there is no request at all, only this single note.
    if (!records)
        return {m(R::note, QStringLiteral("选中一位成员后，这里列出本程序按其资料做的检查：护照有效期、行程日期、资金、"
                                           "未回答的声明问题和表格必填项。"))};
    // Falls back to a generic client name when none is given.
    const QString who = clientName ? *clientName : QCoreApplication::translate("AIChatPanel", "当前客户");
    const QString formName = QString::fromStdString(applicationKindFormName(records->application.kind));
    std::vector<AIMessage> out = {m(R::user, QCoreApplication::translate("AIChatPanel", "帮我校对一下「") + who +
                                                 QCoreApplication::translate("AIChatPanel", "」的 ") + formName +
                                                 QCoreApplication::translate("AIChatPanel", "。"))};
    // Unreadable records end the conversation with a single problem check: the form is not
    // consulted and no member checks run.
    if (!records->problem.isEmpty()) {
        out.push_back(
            m(R::check,
              QCoreApplication::translate("AIChatPanel", "成员资料无法读取（%1），未做检查。").arg(records->problem),
              Severity::problem));
        return out;
    }
    // A null form means its questions are either unreadable or still being read; the note says
    // which, and the member checks below still run with a null form.
    if (!form)
        out.push_back(m(
            R::note, formUnread
                         ? QCoreApplication::translate("AIChatPanel", "读不到 %1 的字段说明，未核对声明问题和必填项。")
                               .arg(formName)
                         : QCoreApplication::translate("AIChatPanel", "正在读取 %1 的问题，稍后核对声明问题和必填项…")
                               .arg(formName)));
    // Each finding becomes one check message, in the order memberChecks returns them.
    for (const MemberFinding &f : memberChecks(records->profile, records->application, today, form))
        out.push_back(m(R::check, QString::fromStdString(f.text), f.severity));
    return out;
}

AIChatPanel::AIChatPanel(const std::optional<QString> &clientName, const QStringList &skills, QWidget *parent)
    : QWidget(parent), clientName_(clientName), skills_(skills) {
    setObjectName("aiChatPanel");
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // 1. Header.
    auto *header = new QWidget;
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(12, 12, 12, 12);
    hh->setSpacing(8);
    auto *spark = new QLabel;
    spark->setPixmap(Icons::pixmap("sparkles", 20, Icons::accent()));
    hh->addWidget(spark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(QCoreApplication::translate("AIChatPanel", "AI 校对助手"), Style::headline));
    titles->addWidget(label(QCoreApplication::translate("AIChatPanel", "演示占位 · 未接入真实模型"), Style::caption2,
                            Tone::secondary));
    hh->addLayout(titles);
    hh->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName("aiCloseButton");
    close->setAutoRaise(true);
    close->setIcon(Icons::tinted("xmark", Icons::secondaryText()));
    close->setToolTip(QCoreApplication::translate("AIChatPanel", "收起"));
    connect(close, &QToolButton::clicked, this, &AIChatPanel::closeRequested);
    hh->addWidget(close);
    v->addWidget(header);
    v->addWidget(divider());

    // 3. Skills.
    auto *skillsBox = new QWidget;
    auto *sv = new QVBoxLayout(skillsBox);
    sv->setContentsMargins(12, 12, 12, 12);
    sv->setSpacing(6);
    sv->addWidget(
        label(QCoreApplication::translate("AIChatPanel", "已挂载 Skill（顾问提供）"), Style::caption, Tone::secondary));
    // The chips are kept in chipWidgets_ as well as in the grid, so layoutChips can remove them
    // and place them again when the column count changes.
    chips_ = new QGridLayout;
    chips_->setHorizontalSpacing(chipSpacing);
    chips_->setVerticalSpacing(chipSpacing);
    chips_->setContentsMargins(0, 0, 0, 0);
    for (const QString &s : skills_) chipWidgets_.push_back(chip(s));
    sv->addLayout(chips_);
    // This is the first placement; resizeEvent places them again whenever the width changes the
    // column count.
    layoutChips();
    v->addWidget(skillsBox);
    v->addWidget(divider());

    // 5. Conversation.
    auto *scroll = new QScrollArea;
    scroll->setObjectName("aiConversation");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *conv = new QWidget;
    auto *cv = new QVBoxLayout(conv);
    cv->setContentsMargins(12, 12, 12, 12);
    cv->setSpacing(10);
    conversation_ = new QVBoxLayout;
    conversation_->setSpacing(10);
    cv->addLayout(conversation_);
    // The stretch after the message layout keeps short conversations at the top of the scroll
    // area.
    cv->addStretch(1);
    scroll->setWidget(conv);
    v->addWidget(scroll, 1);
    v->addWidget(divider());

    // 7. Input bar (not interactive).
    auto *inputOuter = new QWidget;
    auto *io = new QHBoxLayout(inputOuter);
    io->setContentsMargins(12, 12, 12, 12);
    auto *input = new QWidget;
    input->setObjectName("aiInputBar");
    input->setAttribute(Qt::WA_StyledBackground);
    input->setStyleSheet("QWidget#aiInputBar { background: rgba(128,128,128,0.12); border-radius: 8px; }");
    auto *ih = new QHBoxLayout(input);
    ih->setContentsMargins(10, 10, 10, 10);
    ih->setSpacing(8);
    ih->addWidget(
        label(QCoreApplication::translate("AIChatPanel", "输入消息…（演示中不可用）"), Style::callout, Tone::tertiary),
        1);
    auto *send = new QLabel;
    send->setObjectName("sendButton");
    send->setPixmap(Icons::circledArrow(20, Icons::tertiaryText(), true));
    ih->addWidget(send);
    io->addWidget(input);
    v->addWidget(inputOuter);

    // Runs last, after conversation_ exists, because rebuildConversation adds bubbles to it.
    rebuildConversation();
}

void AIChatPanel::setSubject(const std::optional<QString> &clientName, const std::optional<CheckedRecords> &records) {
    // Skips identical subjects, but only once something has been shown; a rebuild always leaves at
    // least one message.
    if (clientName == clientName_ && records == records_ && !messages_.empty()) return;
    clientName_ = clientName;
    records_ = records;
    rebuildConversation();
}

const FormQuestions *AIChatPanel::formQuestionsFor(const std::string &formId) {
    if (auto it = forms_.find(formId); it != forms_.end()) return &it->second;
    // A failed form returns null for good. A form already in reading_ makes insert fail, so it
    // returns null without starting a second read.
    if (unread_.count(formId) || !reading_.insert(formId).second) return nullptr;
    runInBackground(
        this,
        [formId] {
            const FormMapping *mapping = catalogForm(formId);
            // A form without a catalog mapping yields no questions; the completion then counts it
            // as unread.
            return mapping ? formQuestions(*mapping, SchemaCache::lookup(formId)) : FormQuestions{formId, {}};
        },
        [this, formId](const FormQuestions &read) {
            reading_.erase(formId);
            if (read.questions.empty()) unread_.insert(formId);
            else forms_[formId] = read;
            rebuildConversation();
        });
    return nullptr;
}

void AIChatPanel::rebuildConversation() {
    const FormQuestions *form = nullptr;
    std::string formId;
    if (records_) {
        // The form to check is chosen by the member's application kind; without records, formId
        // stays empty and form stays null.
        formId = memberFormId(records_->application.kind);
        form = formQuestionsFor(formId);
    }
    // The date is passed as an ISO yyyy-MM-dd string, the form the checks are given.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    messages_ = conversation(clientName_, records_, today, form, unread_.count(formId) > 0);
    // Old bubbles are removed before new ones are made, so each rebuild shows exactly messages_.
    clearLayout(conversation_);
    for (const AIMessage &m : messages_) conversation_->addWidget(new AIBubble(m));
}

void AIChatPanel::layoutChips() {
    // Subtracts the skills box's 12 px margins on each side and never goes below one column's
    // width. Width 340: avail 316, columns (316+6)/(120+6) = 2. Width 100: avail 120, giving 1
    // column.
    const int avail = std::max(chipMinColumn, width() - 24);
    const int columns = std::max(1, (avail + chipSpacing) / (chipMinColumn + chipSpacing));
    // chipColumns_ starts at 0, so the first call always places the chips; later calls regrid only
    // when the count changes.
    if (columns == chipColumns_) return;
    chipColumns_ = columns;
    for (QWidget *w : chipWidgets_) chips_->removeWidget(w);
    // Clears the stretch of every existing column, so that after a change from three to two
    // columns the third does not keep taking space while empty.
    for (int c = 0; c < chips_->columnCount(); ++c) chips_->setColumnStretch(c, 0);
    for (size_t i = 0; i < chipWidgets_.size(); ++i)
        chips_->addWidget(chipWidgets_[i], int(i) / columns, int(i) % columns, Qt::AlignLeft);
    for (int c = 0; c < columns; ++c) chips_->setColumnStretch(c, 1);
}

void AIChatPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Runs after the base handler, so width() already holds the new width.
    layoutChips();
}
