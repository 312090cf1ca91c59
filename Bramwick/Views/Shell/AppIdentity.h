#pragma once
// Who the application is to the desktop: its name and version, the desktop entry it belongs to
// (the launcher groups its windows under that entry's name and icon) and the window icon.
#include <QIcon>

// The id of the desktop entry, the AppStream metadata and the icon: "ca.bramwick.Bramwick".
inline constexpr const char *kAppId = "ca.bramwick.Bramwick";

// The application's icon: the icon theme's when installed, else the copy built into the program.
QIcon appIcon();

// Sets the names, the version, the desktop file name and the window icon on the running
// QGuiApplication.
void applyAppIdentity();
