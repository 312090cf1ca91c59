/*
 * Shows a member's imported questionnaire for review: an empty page with an import button until
 * one exists, then a list of every question with the client's read answer, a status badge and a
 * field where the consultant confirms or corrects it. A PDF chosen or dropped is parsed in a job
 * handed to runInBackground; the result is kept at once or, when the respondent's name differs
 * from the member's, held in pending_ behind a banner until the consultant keeps or drops it.
 * Keeping saves the questionnaire to the member folder and rebuilds the list; each later edit goes
 * through setValue, which saves again and refreshes that row's badge and the summary. showState
 * derives the visibility of the page's controls from data_, importing_, pending_ and the two error
 * texts, so it is called after each of these changes.
 */
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Model/BackgroundJob.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>

#include "Model/MemberFiles.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "Questionnaire/RespondentName.h"
#include "Views/Common/DroppedFiles.h"
#include "Views/Common/Icons.h"
#include "Views/Common/PushHeader.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// A scroll area with room above its viewport for the title of the section scrolled under it.
class TitledScrollArea : public QScrollArea {
public:
    // Only the top margin is ever set; the pinned title is placed in the strip it frees above the
    // viewport.
    void setTopMargin(int top) { setViewportMargins(0, top, 0, 0); }
    // Called after the base class has resized, so the viewport width read by the callback is
    // already the new one.
    std::function<void()> resized;  // the title follows the width

protected:
    // Besides width changes, any resize can change which section sits at the top, so the pinned
    // title is placed again.
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        if (resized) resized();
    }
};

// Orange marks open items and the name warning; green marks a fully confirmed questionnaire,
// confirmed items and the pre-selected hint.
const QColor kOrange(0xe3, 0x7c, 0x00);
const QColor kGreen(0x1e, 0x9e, 0x4a);

// A text field that grows with its content.
class GrowingText : public QPlainTextEdit {
public:
    // Tab moves to the next field instead of typing a tab, and the height is fitted to the text,
    // so the row never scrolls inside itself.
    GrowingText() {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }
    void fit() {
        // A plain text document reports its height in lines; the floor of 1 keeps an empty field
        // one line tall.
        const int lines = std::max(1, int(document()->size().height()));
        // Adds 14 pixels to the line height; for example 3 lines at a spacing of 17 give 3 × 17 +
        // 14 = 65 pixels.
        setFixedHeight(lines * fontMetrics().lineSpacing() + 14);
    }
};

// Starts empty; the caller sets the text, and showState shows the label only while that text is
// non-empty.
QLabel *redLabel(const QString &name) {
    auto *l = label(QString(), Style::callout);
    l->setObjectName(name);
    l->setWordWrap(true);
    QPalette red = l->palette();
    red.setColor(QPalette::WindowText, Icons::errorRed());
    l->setPalette(red);
    return l;
}

// The entry of a choice's picker that shows the value: the consultant's, else the client's answer
// as read (pre-selected, so that a read choice needs no click), else "— 未选 —".
int pickerIndex(const QComboBox *box, const QItem &item) {
    // The consultant's value wins over the client's answer; when both are empty, shown is empty
    // and matches the unset entry's data.
    const std::string &shown = item.consultantValue.empty() ? item.clientAnswer : item.consultantValue;
    const int at = box->findData(QString::fromStdString(shown));
    // A value not among the entries falls back to entry 0, the unset entry added first in
    // buildList.
    return at < 0 ? 0 : at;
}


} // namespace

QuestionnaireReviewPage::QuestionnaireReviewPage(const QString &memberFolder, QWidget *parent)
    : QWidget(parent), folder_(memberFolder), data_(loadQuestionnaire(memberFolder)) {
    setObjectName(QStringLiteral("questionnaireReview"));
    setAcceptDrops(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new PushHeader(QCoreApplication::translate("QuestionnaireReviewPage", "客户问卷审阅"));
    connect(header, &PushHeader::back, this, &QuestionnaireReviewPage::backRequested);
    // Hidden until a questionnaire exists; it shares chooseFile with the empty page's button.
    reimport_ = new QPushButton(QCoreApplication::translate("QuestionnaireReviewPage", "重新导入"));
    reimport_->setObjectName(QStringLiteral("reimportButton"));
    connect(reimport_, &QPushButton::clicked, this, &QuestionnaireReviewPage::chooseFile);
    header->addTrailing(reimport_);
    v->addWidget(header);
    v->addWidget(divider());

    // A read questionnaire whose respondent is not the member: shown above either page until the
    // consultant keeps it or not; nothing is written before.
    nameCheck_ = new QWidget;
    nameCheck_->setObjectName(QStringLiteral("nameCheck"));
    nameCheck_->setStyleSheet(QStringLiteral("#nameCheck { background: rgba(%1,%2,%3,28); }")
                                  .arg(kOrange.red())
                                  .arg(kOrange.green())
                                  .arg(kOrange.blue()));
    auto *nh = new QHBoxLayout(nameCheck_);
    nh->setContentsMargins(16, 10, 16, 10);
    nh->setSpacing(10);
    auto *nameIcon = new QLabel;
    nameIcon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 20, kOrange));
    nh->addWidget(nameIcon, 0, Qt::AlignTop);
    nameCheckText_ = label(QString(), Style::callout);
    nameCheckText_->setObjectName(QStringLiteral("nameCheckText"));
    nameCheckText_->setWordWrap(true);
    nh->addWidget(nameCheckText_, 1);
    auto *keepButton = new QPushButton(QCoreApplication::translate("QuestionnaireReviewPage", "仍然导入"));
    keepButton->setObjectName(QStringLiteral("keepImport"));
    connect(keepButton, &QPushButton::clicked, this, &QuestionnaireReviewPage::keepPending);
    nh->addWidget(keepButton, 0, Qt::AlignVCenter);
    auto *dropButton = new QPushButton(QCoreApplication::translate("QuestionnaireReviewPage", "不导入"));
    dropButton->setObjectName(QStringLiteral("dropImport"));
    connect(dropButton, &QPushButton::clicked, this, &QuestionnaireReviewPage::dropPending);
    nh->addWidget(dropButton, 0, Qt::AlignVCenter);
    // Shown by showState only while pending_ holds a questionnaire; keepButton and dropButton
    // resolve it.
    nameCheck_->hide();
    v->addWidget(nameCheck_);

    // Page 0 is the empty state and page 1 the list; showState picks between them by whether data_
    // is set.
    pages_ = new QStackedWidget;
    // The empty state.
    auto *empty = new QWidget;
    auto *ev = new QVBoxLayout(empty);
    ev->setContentsMargins(40, 40, 40, 40);
    ev->setSpacing(16);
    ev->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("doc.text.magnifyingglass"), 44, Icons::tertiaryText()));
    icon->setAlignment(Qt::AlignCenter);
    ev->addWidget(icon);
    auto *title = label(QCoreApplication::translate("QuestionnaireReviewPage", "还没有导入客户问卷"), Style::headline);
    title->setAlignment(Qt::AlignCenter);
    ev->addWidget(title);
    auto *text =
        label(QCoreApplication::translate("QuestionnaireReviewPage",
                                          "导入客户在 Microsoft Forms 填好、下载的问卷结果 "
                                          "PDF（境内版）。\n软件读出每题答案，你逐题确认或更正；改值即「以此为准」。"),
              Style::callout, Tone::secondary);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    ev->addWidget(text);
    importButton_ = new QPushButton(QCoreApplication::translate("QuestionnaireReviewPage", "导入客户问卷 PDF"));
    importButton_->setObjectName(QStringLiteral("importQuestionnaireButton"));
    importButton_->setIcon(Icons::tinted(QStringLiteral("doc.text"), Qt::white));
    const QColor a = Icons::accent();
    importButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                                " padding: 7px 18px; font-weight: 600; }")
                                     .arg(a.name()));
    connect(importButton_, &QPushButton::clicked, this, &QuestionnaireReviewPage::chooseFile);
    ev->addWidget(importButton_, 0, Qt::AlignHCenter);
    // busy_ and importButton_ swap places while an import runs.
    busy_ =
        label(QCoreApplication::translate("QuestionnaireReviewPage", "正在读取问卷…"), Style::callout, Tone::secondary);
    busy_->setAlignment(Qt::AlignCenter);
    ev->addWidget(busy_);
    // Holds import failures while no questionnaire exists; listError_ gets the same text for the
    // list page.
    error_ = redLabel(QStringLiteral("questionnaireError"));
    error_->setAlignment(Qt::AlignCenter);
    ev->addWidget(error_);
    ev->addWidget(label(QCoreApplication::translate("QuestionnaireReviewPage", "也可以把 PDF 直接拖到这里。"),
                        Style::caption, Tone::tertiary),
                  0, Qt::AlignHCenter);
    ev->addStretch(1);
    pages_->addWidget(empty);

    // The list.
    auto *listPage = new QWidget;
    auto *lv = new QVBoxLayout(listPage);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    summary_ = new QWidget;
    summary_->setObjectName(QStringLiteral("questionnaireSummary"));
    summary_->setAutoFillBackground(true);
    auto *sh = new QHBoxLayout(summary_);
    sh->setContentsMargins(16, 10, 16, 10);
    sh->setSpacing(8);
    summaryIcon_ = new QLabel;
    sh->addWidget(summaryIcon_);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    summaryTitle_ = label(QString(), Style::headline);
    summaryTitle_->setObjectName(QStringLiteral("summaryTitle"));
    summaryCount_ = label(QString(), Style::callout, Tone::secondary);
    summaryCount_->setObjectName(QStringLiteral("summaryCount"));
    titles->addWidget(summaryTitle_);
    titles->addWidget(summaryCount_);
    templateNote_ = label(QString(), Style::caption, Tone::secondary);
    templateNote_->setObjectName(QStringLiteral("templateNote"));
    templateNote_->setWordWrap(true);
    titles->addWidget(templateNote_);
    sh->addLayout(titles, 1);
    lv->addWidget(summary_);
    // A re-import that failed says why here, above the questionnaire it left in place.
    listError_ = redLabel(QStringLiteral("reimportError"));
    listError_->setContentsMargins(16, 8, 16, 8);
    lv->addWidget(listError_);
    // Created as a TitledScrollArea so the static_casts below and in updatePinned are valid.
    list_ = new TitledScrollArea;
    list_->setObjectName(QStringLiteral("questionnaireList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    lv->addWidget(list_, 1);
    // The section of the rows at the top stays named while scrolling.
    // Above the questions, in a margin of the list kept for it while it shows: it never covers one.
    pinned_ = label(QString(), Style::subheadline, Tone::secondary, QFont::Bold, list_);
    pinned_->setObjectName(QStringLiteral("pinnedHeader"));
    pinned_->setContentsMargins(16, 5, 16, 5);
    pinned_->setAutoFillBackground(true);
    QPalette pp = pinned_->palette();
    pp.setColor(QPalette::Window, pp.color(QPalette::AlternateBase));
    pinned_->setPalette(pp);
    pinned_->hide();
    // Both scrolling and resizing can change which section header lies above the top edge.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &QuestionnaireReviewPage::updatePinned);
    static_cast<TitledScrollArea *>(list_)->resized = [this] { updatePinned(); };
    pages_->addWidget(listPage);
    v->addWidget(pages_, 1);

    // The list is built only when a questionnaire exists; showState then picks the page.
    if (data_) buildList();
    showState();
}

QString QuestionnaireReviewPage::errorText() const { return error_->text(); }

// The banner's text stays set after a drop, so it is only reported while a questionnaire is
// pending.
QString QuestionnaireReviewPage::nameCheckText() const { return pending_ ? nameCheckText_->text() : QString(); }

// Both labels get the text; only the one on the page in view can be seen, and showState updates
// their visibility.
void QuestionnaireReviewPage::setError(const QString &text) {
    error_->setText(text);
    listError_->setText(text);
}

void QuestionnaireReviewPage::showState() {
    pages_->setCurrentIndex(data_ ? 1 : 0);
    reimport_->setVisible(data_.has_value());
    // Re-import is blocked while a read is running or a name check waits; the empty page's button
    // follows the same rules.
    reimport_->setEnabled(!importing_ && !pending_);
    importButton_->setVisible(!importing_);
    importButton_->setEnabled(!pending_);
    busy_->setVisible(importing_);
    error_->setVisible(!error_->text().isEmpty());
    listError_->setVisible(!listError_->text().isEmpty());
    nameCheck_->setVisible(pending_.has_value());
}

void QuestionnaireReviewPage::chooseFile() {
    // An import under way or a questionnaire awaiting the name check must finish first; the dialog
    // is not even opened.
    if (importing_ || pending_) return;
    // Clears an earlier failure; the cleared labels are only hidden by the next showState, which
    // runs on both branches below.
    setError(QString());
    const QString file = QFileDialog::getOpenFileName(
        this,
        QCoreApplication::translate("QuestionnaireReviewPage",
                                    "选客户在 Microsoft Forms 填好、下载的问卷结果 PDF（境内版 Inland TR）"),
        QString(), QStringLiteral("PDF (*.pdf)"));
    if (!file.isEmpty()) importFile(file);
    else showState();
}

void QuestionnaireReviewPage::importFile(const QString &pdfPath) {
    // The same guard as chooseFile, because a drop reaches here directly.
    if (importing_ || pending_) return;
    importing_ = true;
    setError(QString());
    showState();
    // The parse result or a message; exactly one of them is filled by the job below.
    struct Read {
        std::optional<Questionnaire> parsed;
        QString error;
    };
    runInBackground(
        this,
        [pdfPath] {
            Read read;
            try {
                read.parsed = QuestionnaireParser::parse(pdfPath, "inland-tr");
            } catch (const QuestionnaireParser::ParseError &e) {
                read.error = QCoreApplication::translate("QuestionnaireReviewPage", "导入失败：") +
                             QString::fromStdString(e.description());
            } catch (const std::exception &e) {
                read.error =
                    QCoreApplication::translate("QuestionnaireReviewPage", "导入失败：") + QString::fromUtf8(e.what());
            }
            return read;
        },
        [this](Read read) {
            // The flag is cleared before offer so that showState below re-enables the controls; a
            // pending name check keeps them disabled.
            importing_ = false;
            if (read.parsed) offer(std::move(*read.parsed));
            else setError(read.error);
            showState();
            // Emitted on both success and failure.
            emit importFinished();
        });
}

void QuestionnaireReviewPage::offer(Questionnaire questionnaire) {
    // With no readable member profile there is nothing to compare, so the list stays empty and the
    // questionnaire is kept without a check.
    const std::optional<ClientProfile> member = readMemberProfile(folder_);
    const std::vector<std::string> differing =
        member ? namesDifferingFromMember(questionnaire, *member) : std::vector<std::string>{};
    if (differing.empty()) {
        keep(std::move(questionnaire));
        return;
    }
    QStringList names;
    // Each differing name is quoted and they are joined with the list separator; for example two
    // names give 「A」、「B」.
    for (const std::string &n : differing)
        names.push_back(
            QCoreApplication::translate("QuestionnaireReviewPage", "「%1」").arg(QString::fromStdString(n)));
    nameCheckText_->setText(QStringLiteral("问卷填写人%1与成员「%2」的姓名不一致。确认这是该成员的问卷再导入；"
                                           "不导入则保留现有内容。")
                                .arg(names.join(QCoreApplication::translate("QuestionnaireReviewPage", "、")),
                                     QString::fromStdString(memberName(*member))));
    // Nothing is saved yet; the caller's showState shows the banner, and keepPending or
    // dropPending settles it.
    pending_ = std::move(questionnaire);
}

void QuestionnaireReviewPage::keep(Questionnaire questionnaire) {
    // A new import replaces the questionnaire whole; the file with it.
    data_ = std::move(questionnaire);
    saveQuestionnaire(folder_, *data_);
    // Setting the new content on the scroll area replaces the old one, and buildList resets
    // badges_, hints_ and headers_ to match.
    buildList();
}

void QuestionnaireReviewPage::keepPending() {
    if (!pending_) return;
    // Moved out before reset so that keep receives the questionnaire and pending_ is empty when
    // showState runs.
    Questionnaire q = std::move(*pending_);
    pending_.reset();
    keep(std::move(q));
    showState();
}

void QuestionnaireReviewPage::dropPending() {
    // The current questionnaire and its file are left untouched.
    pending_.reset();
    showState();
}

void QuestionnaireReviewPage::dragEnterEvent(QDragEnterEvent *event) {
    // Without acceptance the drop never arrives, so a busy page or a non-PDF refuses it at this
    // point.
    if (!droppedPdf(event->mimeData()).isEmpty() && !importing_ && !pending_) event->acceptProposedAction();
}

void QuestionnaireReviewPage::dropEvent(QDropEvent *event) {
    // importing_ and pending_ are not checked again here; importFile returns early if either is
    // set.
    const QString pdf = droppedPdf(event->mimeData());
    if (pdf.isEmpty()) return;
    event->acceptProposedAction();
    importFile(pdf);
}

void QuestionnaireReviewPage::setValue(std::ptrdiff_t index, const QString &value) {
    // Nothing happens without a questionnaire or when setConsultantValue rejects the change; then
    // the file, badge and summary stay as they were.
    if (!data_ || !setConsultantValue(*data_, index, value.toStdString())) return;
    saveQuestionnaire(folder_, *data_);  // every change is written at once; a failed write keeps the screen's value
    // The status may have changed with the value, so the row's badge and the page summary are
    // refreshed.
    updateBadge(size_t(index));
    updateSummary();
}

void QuestionnaireReviewPage::updateSummary() {
    // The number of items still open; for example 3 gives an orange triangle and "待确认 3 项", and 0
    // gives a green check.
    const std::int64_t open = openItemCount(*data_);
    const QColor colour = open ? kOrange : kGreen;
    summaryIcon_->setPixmap(Icons::pixmap(open ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"), 22, colour));
    summaryTitle_->setText(open ? QCoreApplication::translate("QuestionnaireReviewPage", "待确认 %1 项").arg(open)
                                : QCoreApplication::translate("QuestionnaireReviewPage", "全部已确认"));
    summaryCount_->setText(QCoreApplication::translate("QuestionnaireReviewPage", "共 %1 题").arg(data_->items.size()));
    // Shown only when templateMismatch is non-empty, with that text inside.
    templateNote_->setText(
        data_->templateMismatch.empty()
            ? QString()
            : QCoreApplication::translate("QuestionnaireReviewPage", "与内置问卷模板不符（%1），已按问卷本身逐题读出。")
                  .arg(QString::fromStdString(data_->templateMismatch)));
    templateNote_->setVisible(!templateNote_->text().isEmpty());
    QColor tint = colour;
    tint.setAlphaF(0.08);
    // The summary band is tinted with the status colour at alpha 20 out of 255.
    summary_->setStyleSheet(QStringLiteral("#questionnaireSummary { background: rgba(%1,%2,%3,20); }")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue()));
}

void QuestionnaireReviewPage::updateBadge(size_t index) {
    // Hints exist only for picker rows; text rows keep a null entry, hence the check.
    if (index < hints_.size() && hints_[index]) {
        const QItem &item = data_->items[index];
        // The pre-selection hint shows only while the consultant has set nothing, a client answer
        // was read and the item's status is ok.
        hints_[index]->setVisible(item.consultantValue.empty() && !item.clientAnswer.empty() && item.status == QStatus::ok);
    }
    // Items in no section keep a null badge from buildList's assign and are skipped.
    if (index >= badges_.size() || !badges_[index]) return;
    QLabel *badge = badges_[index];
    switch (data_->items[index].status) {
    case QStatus::ok: badge->clear(); break;
    case QStatus::needsConfirm: {
        badge->setText(QCoreApplication::translate("QuestionnaireReviewPage", "⚠ 待确认"));
        QPalette p = badge->palette();
        p.setColor(QPalette::WindowText, kOrange);
        badge->setPalette(p);
        break;
    }
    case QStatus::confirmed: {
        badge->setText(QCoreApplication::translate("QuestionnaireReviewPage", "✓ 已确认"));
        QPalette p = badge->palette();
        p.setColor(QPalette::WindowText, kGreen);
        badge->setPalette(p);
        break;
    }
    }
    // The status is also kept as a dynamic property, so it can be queried or matched by style
    // sheets without reading the text.
    badge->setProperty("status", QString::fromLatin1(qStatusText(data_->items[index].status)));
}

void QuestionnaireReviewPage::updatePinned() {
    // In a resizable scroll area the bar's value equals the content's offset, so it compares
    // directly with header positions in the content.
    const int top = list_->verticalScrollBar()->value();
    QString title;
    for (const auto &header : headers_) {
        if (!header) continue;
        // The last header above the top names the section in view; for example headers at 8, 300
        // and 700 with a scroll of 350 pick the second, and the loop stops at the first header
        // below the top, as headers_ follows layout order.
        if (header->y() < top) title = header->text();
        else break;
    }
    // Changing the margin and geometry below can re-enter this method through the scroll bar or
    // resize callbacks; a nested call returns here.
    if (placingPinned_) return;
    placingPinned_ = true;
    auto *area = static_cast<TitledScrollArea *>(list_);
    // An empty title, either at the very top or under an untitled section, removes the strip so
    // the rows use the full height.
    if (title.isEmpty()) {
        pinned_->hide();
        area->setTopMargin(0);
    } else {
        const int height = pinned_->sizeHint().height();
        area->setTopMargin(height);
        pinned_->setText(title);
        // Placed inside the frame, over the margin just reserved, as wide as the viewport so it
        // ends where the scroll bar begins.
        pinned_->setGeometry(area->frameWidth(), area->frameWidth(), list_->viewport()->width(), height);
        pinned_->show();
        pinned_->raise();
    }
    placingPinned_ = false;
}

void QuestionnaireReviewPage::buildList() {
    // Indexed by item number, null until a row is built; items of no section stay null.
    badges_.assign(data_->items.size(), nullptr);
    hints_.assign(data_->items.size(), nullptr);
    headers_.clear();
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(0);
    // Sections list item indexes, so a row's widgets are stored at that index in badges_ and
    // hints_.
    for (const QSection &section : questionnaireSections(*data_)) {
        auto *header = label(QString::fromStdString(section.name), Style::subheadline, Tone::secondary, QFont::Bold);
        if (section.name.empty()) header->hide();  // questions read without a section title (never
                                                    // show() it here: it has no parent yet)
        header->setObjectName(QStringLiteral("sectionHeader"));
        header->setContentsMargins(16, 5, 16, 5);
        header->setAutoFillBackground(true);
        QPalette hp = header->palette();
        hp.setColor(QPalette::Window, hp.color(QPalette::AlternateBase));
        header->setPalette(hp);
        v->addWidget(header);
        headers_.push_back(header);
        for (size_t index : section.itemIndexes) {
            const QItem &item = data_->items[index];
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("questionRow"));
            // The question's id is kept on the row widget, so a row can be found by id.
            row->setProperty("qid", QString::fromStdString(item.qid));
            auto *rv = new QVBoxLayout(row);
            rv->setContentsMargins(16, 8, 16, 8);
            rv->setSpacing(6);
            auto *first = new QHBoxLayout;
            first->setSpacing(8);
            // Numbered by the item's own order field.
            first->addWidget(label(QStringLiteral("%1.").arg(item.order), Style::callout, Tone::secondary), 0, Qt::AlignTop);
            auto *questions = new QVBoxLayout;
            questions->setSpacing(0);
            // A question printed in English only leads with it.
            const bool englishOnly = item.questionZH.empty();
            auto *zh = label(QString::fromStdString(englishOnly ? item.questionEN : item.questionZH), Style::callout,
                             Tone::primary, QFont::Medium);
            zh->setWordWrap(true);
            questions->addWidget(zh);
            if (!item.questionEN.empty() && !englishOnly) {
                auto *en = label(QString::fromStdString(item.questionEN), Style::caption, Tone::secondary);
                en->setWordWrap(true);
                questions->addWidget(en);
            }
            first->addLayout(questions, 1);
            auto *badge = label(QString(), Style::caption);
            badge->setObjectName(QStringLiteral("statusBadge"));
            first->addWidget(badge, 0, Qt::AlignTop);
            badges_[index] = badge;
            rv->addLayout(first);

            auto caption = [](const QString &text) {
                auto *l = label(text, Style::caption, Tone::secondary);
                l->setFixedWidth(60);
                l->setAlignment(Qt::AlignRight | Qt::AlignTop);
                return l;
            };
            auto *second = new QHBoxLayout;
            second->setSpacing(8);
            second->addWidget(caption(QCoreApplication::translate("QuestionnaireReviewPage", "客户原答")), 0,
                              Qt::AlignTop);
            const bool answered = !item.clientAnswer.empty();
            // Three cases: the read answer, a note asking to confirm when needsConfirm has no
            // answer, or a dash.
            auto *answer =
                label(answered ? QString::fromStdString(item.clientAnswer)
                      : item.status == QStatus::needsConfirm
                          ? QCoreApplication::translate("QuestionnaireReviewPage", "（选中项未能读出，请确认）")
                          : QStringLiteral("—"),
                      Style::callout, answered ? Tone::secondary : Tone::tertiary);
            answer->setWordWrap(true);
            answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
            second->addWidget(answer, 1);
            rv->addLayout(second);

            auto *third = new QHBoxLayout;
            third->setSpacing(8);
            third->addWidget(caption(QCoreApplication::translate("QuestionnaireReviewPage", "顾问确认")), 0,
                             Qt::AlignTop);
            const auto i = std::ptrdiff_t(index);
            // Items with options get a picker; those without options or with an empty list get a
            // free text field.
            if (item.options && !item.options->empty()) {
                auto *box = new QComboBox;
                box->setObjectName(QStringLiteral("consultantChoice"));
                box->setMaximumWidth(360);
                // Entry 0 stores an empty value, which lets the client's answer stand.
                box->addItem(QCoreApplication::translate("QuestionnaireReviewPage", "— 未选 —"), QString());
                for (const std::string &o : *item.options) box->addItem(QString::fromStdString(o), QString::fromStdString(o));
                // Several options chosen: their joined answer is one entry of its own.
                if (!item.clientAnswer.empty() && box->findData(QString::fromStdString(item.clientAnswer)) < 0)
                    box->insertItem(1, QString::fromStdString(item.clientAnswer), QString::fromStdString(item.clientAnswer));
                box->setCurrentIndex(pickerIndex(box, item));
                // activated fires only on a user's choice, so the setCurrentIndex calls made here
                // and above never write anything.
                connect(box, &QComboBox::activated, this, [this, i, box](int k) {
                    setValue(i, box->itemData(k).toString());
                    // "— 未选 —" on a read choice lets the client's answer stand: it shows again.
                    if (data_ && size_t(i) < data_->items.size()) box->setCurrentIndex(pickerIndex(box, data_->items[size_t(i)]));
                });
                third->addWidget(box, 0, Qt::AlignLeft);
                // A choice read from the export stands as chosen: nothing to do unless it is wrong.
                auto *hint =
                    label(QCoreApplication::translate("QuestionnaireReviewPage", "✓ 已按客户所选预选，无误可不改"),
                          Style::caption);
                hint->setObjectName(QStringLiteral("readChoiceHint"));
                QPalette green = hint->palette();
                green.setColor(QPalette::WindowText, kGreen);
                hint->setPalette(green);
                third->addWidget(hint, 0, Qt::AlignVCenter);
                third->addStretch(1);
                hints_[index] = hint;
            } else {
                auto *edit = new GrowingText;
                edit->setObjectName(QStringLiteral("consultantText"));
                edit->setMaximumWidth(480);
                edit->setMinimumWidth(360);
                edit->setPlaceholderText(
                    QCoreApplication::translate("QuestionnaireReviewPage", "如需更正，在此填写（留空＝采用客户原答）"));
                // Filled before the connection below, so loading the stored value writes nothing.
                edit->setPlainText(QString::fromStdString(item.consultantValue));
                // Every keystroke stores and saves the whole text; an emptied field stores an
                // empty consultant value.
                connect(edit, &QPlainTextEdit::textChanged, this, [this, i, edit] { setValue(i, edit->toPlainText()); });
                third->addWidget(edit, 1, Qt::AlignLeft);
            }
            rv->addLayout(third);
            v->addWidget(row);
            auto *line = divider();
            line->setContentsMargins(16, 0, 0, 0);
            v->addWidget(line);
            // The badge and hint are set once here from the item's status; later changes come
            // through setValue.
            updateBadge(index);
        }
    }
    v->addStretch(1);
    list_->setWidget(content);
    // The summary is built from the same data_ so it matches the new rows.
    updateSummary();
}
