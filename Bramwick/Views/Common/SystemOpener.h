#pragma once
// Opening a file or a folder with the system's program for it. When the system has none, or it
// refuses, a message over the window says so and names the path: a click never does nothing.
#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace SystemOpener {

// Opens `path`; false when it could not be opened (the message is then shown over `parent`).
bool open(const QString &path, QWidget *parent);
// Says over `parent` that `path` could not be opened (object name "openFailedMessage").
void tellFailure(const QString &path, QWidget *parent);
// How an address is handed to the system: QDesktopServices::openUrl unless replaced (tests).
void setUrlHandler(std::function<bool(const QUrl &)> handler);

} // namespace SystemOpener
