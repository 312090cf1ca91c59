#pragma once
// Icons for the symbol names the screens use ("folder.fill", "person.crop.circle.fill", ...).
// Each symbol maps to icons of the freedesktop Adwaita theme (monochrome "-symbolic" icons that
// can be tinted), with a QStyle standard icon as the last resort, so every symbol shows something
// recognisable on every platform.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Icons {

// Makes sure an icon theme that has the symbolic icons is searched (Adwaita as fallback theme).
void ensureTheme();

// The icon for a symbol name; never null.
QIcon icon(const QString &symbol);

// The icon for a symbol drawn in one colour (symbolic icons are recoloured; fallback icons from
// the style keep their own colours). size is in device-independent pixels.
QPixmap pixmap(const QString &symbol, int size, const QColor &tint = QColor());

// A tinted icon, for buttons and menu items.
QIcon tinted(const QString &symbol, const QColor &tint, int size = 32);

// An arrow (up or down) cut out of a filled circle, drawn here so that it looks the same whatever
// the icon theme has (the send symbol, the update dialog).
QPixmap circledArrow(int size, const QColor &colour, bool up);

// Whether the symbol is drawn from the icon theme (not from a style fallback).
bool fromTheme(const QString &symbol);

// Every symbol name that has its own entry.
QStringList symbols();

// Semantic colours used with the icons.
QColor accent();
QColor secondaryText();
QColor tertiaryText();
// Failures and errors, warnings and issues, success.
QColor errorRed();
QColor warningOrange();
QColor successGreen();

} // namespace Icons
