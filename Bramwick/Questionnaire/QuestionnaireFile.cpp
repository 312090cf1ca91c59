/*
 * Stores a questionnaire as JSON text in a member folder. Save encodes the questionnaire and
 * writes it atomically, and load reads the file and decodes it. Both use the one path built from
 * the folder and the fixed file name.
 */
#include "Questionnaire/QuestionnaireFile.h"

#include <QDir>
#include <QFile>

#include "Model/AtomicWrite.h"
#include "Model/RecordJSON.h"

QString questionnairePath(const QString &memberFolder) {
    return QDir(memberFolder).filePath(QString::fromLatin1(kQuestionnaireFileName));
}

std::string encodeQuestionnaire(const Questionnaire &questionnaire) {
    return prettyJSONText(toJSON(questionnaire));
}

std::optional<Questionnaire> decodeQuestionnaire(std::string_view text) {
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return questionnaireFromJSON(j);
}

std::optional<Questionnaire> loadQuestionnaire(const QString &memberFolder) {
    QFile file(questionnairePath(memberFolder));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also counts as no questionnaire, so partial bytes are
    // never decoded.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeQuestionnaire(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool saveQuestionnaire(const QString &memberFolder, const Questionnaire &questionnaire) {
    return writeFileAtomically(questionnairePath(memberFolder), encodeQuestionnaire(questionnaire));
}
