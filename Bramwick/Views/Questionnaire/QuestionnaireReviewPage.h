#pragma once
// The review of a client's questionnaire in a member's file: the questionnaire PDF chosen or
// dropped, read in the background, then every question with the client's answer beside the
// consultant's own value; each change is written to questionnaire.json at once. A questionnaire
// whose respondent is named differently from the member waits for the consultant's word before
// it is kept; a refused import says why on the page that started it.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Questionnaire/Questionnaire.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QScrollArea;

class QuestionnaireReviewPage : public QWidget {
    Q_OBJECT
public:
    explicit QuestionnaireReviewPage(const QString &memberFolder, QWidget *parent = nullptr);

    const std::optional<Questionnaire> &questionnaire() const { return data_; }
    bool importing() const { return importing_; }
    QString errorText() const;
    // An import read but held back because its respondent's name differs from the member's.
    bool awaitingNameCheck() const { return pending_.has_value(); }
    QString nameCheckText() const;
    // The consultant's word on a held-back import: keep it (replacing the questionnaire) or not.
    void keepPending();
    void dropPending();
    // Reads the PDF in the background (the file dialog and a drop both end here).
    void importFile(const QString &pdfPath);
    // Sets the consultant's value of item `index` as the row's editor does.
    void setValue(std::ptrdiff_t index, const QString &value);

signals:
    void backRequested();
    void importFinished();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void chooseFile();
    void showState();
    void setError(const QString &text);
    void offer(Questionnaire questionnaire);
    void keep(Questionnaire questionnaire);
    void buildList();
    void updateSummary();
    void updateBadge(size_t index);
    void updatePinned();

    QString folder_;
    std::optional<Questionnaire> data_;
    std::optional<Questionnaire> pending_;
    bool importing_ = false;
    QStackedWidget *pages_ = nullptr;
    QPushButton *reimport_ = nullptr;
    QPushButton *importButton_ = nullptr;
    QLabel *busy_ = nullptr;
    QLabel *error_ = nullptr;
    QLabel *listError_ = nullptr;
    QWidget *nameCheck_ = nullptr;
    QLabel *nameCheckText_ = nullptr;
    QLabel *templateNote_ = nullptr;
    QWidget *summary_ = nullptr;
    QLabel *summaryIcon_ = nullptr;
    QLabel *summaryTitle_ = nullptr;
    QLabel *summaryCount_ = nullptr;
    QScrollArea *list_ = nullptr;
    std::vector<QPointer<QLabel>> badges_;
    std::vector<QPointer<QLabel>> hints_;  // "pre-selected as the client chose" beside a read choice
    std::vector<QPointer<QLabel>> headers_;
    QLabel *pinned_ = nullptr;
    bool placingPinned_ = false;
};
