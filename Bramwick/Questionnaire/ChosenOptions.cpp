#include "Questionnaire/ChosenOptions.h"

// Joins the chosen labels with "; "; an empty list gives empty text.
QString joinedChoices(const QStringList &labels) { return labels.join(QStringLiteral("; ")); }
