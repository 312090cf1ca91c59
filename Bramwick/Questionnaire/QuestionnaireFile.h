#pragma once
// questionnaire.json in a member folder: the review screen's own record of one imported
// questionnaire. Written pretty-printed (two spaces) with sorted keys, "options" left out when
// absent, replacing the old file atomically; a missing or damaged file counts as no questionnaire.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "Questionnaire/Questionnaire.h"

inline constexpr const char *kQuestionnaireFileName = "questionnaire.json";

QString questionnairePath(const QString &memberFolder);

// File text, ending with a line break.
std::string encodeQuestionnaire(const Questionnaire &questionnaire);
// None when the text is not JSON or does not decode.
std::optional<Questionnaire> decodeQuestionnaire(std::string_view text);

// None when the file is missing, unreadable or does not decode.
std::optional<Questionnaire> loadQuestionnaire(const QString &memberFolder);
// False when the file could not be written; the old file is then left whole.
bool saveQuestionnaire(const QString &memberFolder, const Questionnaire &questionnaire);
