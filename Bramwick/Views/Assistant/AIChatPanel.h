#pragma once
// The review assistant at the window's trailing edge: attached skills as chips (a demonstration)
// and the application's own checks of the selected member's records, each tagged as such.
// Connected to no model; takes no input.
#include <QStringList>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Forms/MemberChecks.h"
#include "Views/Assistant/AIMessage.h"

// The selected member's records, which the panel checks.
struct CheckedRecords {
    ClientProfile profile;
    VisaApplication application;
    QString problem;  // why the member's records could not be read; nothing is checked then
    bool operator==(const CheckedRecords &) const = default;
};

class QGridLayout;
class QVBoxLayout;
class QLabel;

class AIChatPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;

    // The skills the root view attaches, in order.
    static QStringList defaultSkills();
    // The conversation about a member: the consultant's request for the member's form, then one
    // check a message. `form` as for memberChecks; `formUnread` says the form's questions could
    // not be read (and so were not checked). Without records (no member selected) a note says what
    // the panel shows once a member is chosen.
    static std::vector<AIMessage> conversation(const std::optional<QString> &clientName,
                                               const std::optional<CheckedRecords> &records, const std::string &today,
                                               const FormQuestions *form, bool formUnread = false);

    AIChatPanel(const std::optional<QString> &clientName, const QStringList &skills, QWidget *parent = nullptr);

    // Who the panel speaks of, and that member's records when a member is selected.
    void setSubject(const std::optional<QString> &clientName, const std::optional<CheckedRecords> &records);
    std::optional<QString> clientName() const { return clientName_; }
    QStringList skills() const { return skills_; }
    // The messages shown.
    const std::vector<AIMessage> &messages() const { return messages_; }

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildConversation();
    void layoutChips();
    // The member's form's questions, read in the background the first time a form is needed.
    const FormQuestions *formQuestionsFor(const std::string &formId);

    std::optional<QString> clientName_;
    std::optional<CheckedRecords> records_;
    std::vector<AIMessage> messages_;
    std::map<std::string, FormQuestions> forms_;  // read, by form id
    std::set<std::string> reading_, unread_;      // being read; could not be read
    QStringList skills_;
    QGridLayout *chips_ = nullptr;
    std::vector<QWidget *> chipWidgets_;
    int chipColumns_ = 0;
    QVBoxLayout *conversation_ = nullptr;
};
