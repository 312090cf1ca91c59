/*
 * Builds the icon from kAppId and registers it, with the names, version and desktop file name, on
 * the running QGuiApplication.
 */
#include "Views/Shell/AppIdentity.h"

#include <QGuiApplication>

QIcon appIcon() {
    const QString id = QString::fromLatin1(kAppId);
    // The fallback resource must be named after the id with ".svg" added.
    return QIcon::fromTheme(id, QIcon(QStringLiteral(":/") + id + QStringLiteral(".svg")));
}

void applyAppIdentity() {
    QGuiApplication::setApplicationName(QStringLiteral("Bramwick"));
    QGuiApplication::setOrganizationName(QStringLiteral("Bramwick"));
    QGuiApplication::setApplicationVersion(QStringLiteral(BW_APP_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    QGuiApplication::setWindowIcon(appIcon());
}
