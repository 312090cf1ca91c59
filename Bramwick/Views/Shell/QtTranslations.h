#pragma once
// The Chinese of Qt's own texts (the buttons of message boxes, the file dialogs), from the
// system's Qt translations (Debian's qt6-translations-l10n) when they are installed: the
// application speaks Chinese whatever the system's language.
class QCoreApplication;

// True when the translations were found and installed.
bool installQtTranslations(QCoreApplication &app);
