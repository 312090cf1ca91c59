/*
 * Resolves symbol names through one static table. Each entry lists theme icon names to try in
 * order, plus a QStyle standard pixmap as the last resort. themeIcon returns the first name the
 * current theme has, after ensureTheme has set up the search paths and the Adwaita theme once.
 * icon falls back to the style. pixmap recolours only theme icons to a single tint, and tinted
 * wraps that pixmap in a QIcon. The colour helpers read the application palette on each call,
 * except the three fixed status colours. circledArrow paints its own shape and uses no theme.
 */
#include "Views/Common/Icons.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>
#include <QStyle>
#include <QStringList>

namespace Icons {
namespace {

// One symbol's lookup rule.
struct Entry {
    QStringList themeNames;             // tried in order
    QStyle::StandardPixmap fallback;    // used when the theme has none of them
};

const QHash<QString, Entry> &table() {
    // A function-local static, built on the first call and shared afterwards. Symbols missing from
    // it get a null themeIcon and the SP_FileIcon fallback in icon().
    static const QHash<QString, Entry> t = {
        {"folder", {{"folder-symbolic", "folder"}, QStyle::SP_DirIcon}},
        {"folder.fill", {{"folder-symbolic", "folder"}, QStyle::SP_DirIcon}},
        {"folder.badge.plus", {{"folder-new-symbolic", "folder-new"}, QStyle::SP_FileDialogNewFolder}},
        {"folder.badge.questionmark",
         {{"folder-saved-search-symbolic", "dialog-question-symbolic", "folder"}, QStyle::SP_MessageBoxQuestion}},
        {"plus", {{"list-add-symbolic", "list-add"}, QStyle::SP_FileDialogNewFolder}},
        {"chevron.right", {{"pan-end-symbolic", "go-next-symbolic", "go-next"}, QStyle::SP_ArrowRight}},
        {"chevron.left", {{"go-previous-symbolic", "pan-start-symbolic", "go-previous"}, QStyle::SP_ArrowLeft}},
        {"chevron.down", {{"pan-down-symbolic", "go-down-symbolic", "go-down"}, QStyle::SP_ArrowDown}},
        {"person.crop.circle.fill", {{"avatar-default-symbolic", "avatar-default"}, QStyle::SP_DirHomeIcon}},
        {"person.badge.plus", {{"contact-new-symbolic", "contact-new"}, QStyle::SP_FileDialogNewFolder}},
        {"person.text.rectangle.fill",
         {{"x-office-address-book-symbolic", "contact-new-symbolic"}, QStyle::SP_FileDialogDetailedView}},
        {"checkmark.seal.fill", {{"emblem-ok-symbolic", "emblem-default-symbolic"}, QStyle::SP_DialogApplyButton}},
        {"lock.fill", {{"changes-prevent-symbolic", "system-lock-screen-symbolic"}, QStyle::SP_VistaShield}},
        {"pencil", {{"document-edit-symbolic", "document-edit"}, QStyle::SP_FileDialogContentsView}},
        {"trash", {{"user-trash-symbolic", "edit-delete-symbolic", "edit-delete"}, QStyle::SP_TrashIcon}},
        {"xmark", {{"window-close-symbolic", "window-close"}, QStyle::SP_TitleBarCloseButton}},
        {"sparkles", {{"starred-symbolic", "non-starred-symbolic"}, QStyle::SP_MessageBoxInformation}},
        {"sparkles.rectangle.stack.fill",
         {{"sidebar-show-right-symbolic", "view-dual-symbolic", "starred-symbolic"}, QStyle::SP_DialogCloseButton}},
        {"puzzlepiece.extension", {{"application-x-addon-symbolic", "application-x-addon"}, QStyle::SP_FileIcon}},
        {"arrow.up.circle.fill", {{"go-up-symbolic", "go-up"}, QStyle::SP_ArrowUp}},
        {"person.text.rectangle", {{"x-office-address-book-symbolic", "contact-new-symbolic"}, QStyle::SP_FileDialogDetailedView}},
        {"doc.badge.gearshape", {{"document-properties-symbolic", "preferences-system-symbolic"}, QStyle::SP_FileDialogInfoView}},
        {"doc.text", {{"x-office-document-symbolic", "text-x-generic-symbolic", "text-x-generic"}, QStyle::SP_FileIcon}},
        {"doc.text.magnifyingglass", {{"edit-find-symbolic", "system-search-symbolic"}, QStyle::SP_FileDialogContentsView}},
        {"wand.and.sparkles", {{"document-import-symbolic", "insert-object-symbolic", "starred-symbolic"}, QStyle::SP_ArrowDown}},
        {"square.and.pencil", {{"document-edit-symbolic", "document-edit"}, QStyle::SP_FileDialogContentsView}},
        {"checkmark.circle.fill", {{"object-select-symbolic", "emblem-ok-symbolic"}, QStyle::SP_DialogApplyButton}},
        {"minus.circle", {{"list-remove-symbolic", "list-remove"}, QStyle::SP_DialogDiscardButton}},
        {"exclamationmark.triangle.fill", {{"dialog-warning-symbolic", "dialog-warning"}, QStyle::SP_MessageBoxWarning}},
        {"chevron.up", {{"pan-up-symbolic", "go-up-symbolic", "go-up"}, QStyle::SP_ArrowUp}},
        {"xmark.octagon.fill", {{"dialog-error-symbolic", "process-stop-symbolic", "dialog-error"}, QStyle::SP_MessageBoxCritical}},
        {"exclamationmark.circle.fill", {{"dialog-information-symbolic", "dialog-warning-symbolic", "dialog-information"}, QStyle::SP_MessageBoxInformation}},
        {"arrow.up.forward.app", {{"external-link-symbolic", "document-open-symbolic", "document-open"}, QStyle::SP_DialogOpenButton}},
        {"magnifyingglass", {{"system-search-symbolic", "edit-find-symbolic", "system-search"}, QStyle::SP_FileDialogContentsView}},
    };
    return t;
}

QIcon themeIcon(const QString &symbol) {
    // ensureTheme must run before any hasThemeIcon check, or the lookup may search no theme
    // folders at all.
    ensureTheme();
    const auto it = table().constFind(symbol);
    if (it == table().constEnd()) return {};
    // The first name the theme has wins. For example, for "chevron.right" with no pan-end-symbolic
    // but a go-next-symbolic, go-next-symbolic is used.
    for (const QString &n : it->themeNames) {
        if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
    }
    // A null icon means the theme has none of the names. Callers test isNull() to choose the style
    // fallback.
    return {};
}

QPixmap recolour(const QPixmap &src, const QColor &tint) {
    // The output keeps the source's pixel size and device pixel ratio, so the recoloured pixmap is
    // not rescaled on high-DPI screens.
    QPixmap out(src.size());
    out.setDevicePixelRatio(src.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, src);
    // SourceIn paints the tint only where the source has coverage and keeps the source's alpha.
    // The shape stays and its colours are replaced by one.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), tint);
    return out;
}

} // namespace

void ensureTheme() {
    // The static flag makes the setup run once per process. Later calls return at once, even if
    // the theme has changed since.
    static bool done = false;
    if (done) return;
    done = true;
    // Platforms without a desktop theme of their own (offscreen, minimal, a bare X server) search
    // no folders at all: add the data folders' icon themes, where the Adwaita package installs.
    QStringList paths = QIcon::themeSearchPaths();
    // Only folders not already listed are appended, so the existing search order is kept and
    // nothing appears twice.
    for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir)) paths.append(dir);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString current = QIcon::themeName();
    // The theme switches to Adwaita when no theme is named, when the theme is hicolor, or when the
    // current theme lacks folder-symbolic.
    if (current.isEmpty() || current == QLatin1String("hicolor") || !QIcon::hasThemeIcon("folder-symbolic"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// fromTheme repeats the full theme lookup on every call, with no caching.
bool fromTheme(const QString &symbol) { return !themeIcon(symbol).isNull(); }

// QHash gives its keys in no particular order.
QStringList symbols() { return table().keys(); }

QIcon icon(const QString &symbol) {
    QIcon i = themeIcon(symbol);
    if (!i.isNull()) return i;
    const auto it = table().constFind(symbol);
    // A symbol not in the table falls back to the generic SP_FileIcon.
    const auto sp = it == table().constEnd() ? QStyle::SP_FileIcon : it->fallback;
    return QApplication::style()->standardIcon(sp);
}

QPixmap pixmap(const QString &symbol, int size, const QColor &tint) {
    // The device pixel ratio comes from the application, or is 1.0 when no application object
    // exists, so the pixmap is rendered sharp at size × dpr device pixels.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QIcon i = themeIcon(symbol);
    // Style fallbacks are returned as they are, keeping their own colours, because recolouring a
    // multicoloured icon would leave only a silhouette.
    if (i.isNull()) return icon(symbol).pixmap(QSize(size, size), dpr);
    QPixmap pm = i.pixmap(QSize(size, size), dpr);
    // A default-constructed (invalid) tint means the palette's window text colour.
    QColor c = tint.isValid() ? tint : QApplication::palette().color(QPalette::WindowText);
    return recolour(pm, c);
}

QIcon tinted(const QString &symbol, const QColor &tint, int size) {
    // For fallback symbols the style's icon is returned itself and the tint is ignored, so it can
    // still offer its own sizes.
    if (!fromTheme(symbol)) return icon(symbol);
    QIcon out;
    // The icon holds a single pixmap at size, and other sizes are scaled from it.
    out.addPixmap(pixmap(symbol, size, tint));
    return out;
}

QColor accent() { return QApplication::palette().color(QPalette::Highlight); }

QColor secondaryText() {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    // Secondary text is the window text colour at 62% opacity, and tertiary text uses 38% below.
    // Both follow light and dark palettes.
    c.setAlphaF(0.62);
    return c;
}

// These three status colours are fixed RGB values and do not follow the palette.
QColor errorRed() { return QColor(0xc5, 0x22, 0x1f); }
QColor warningOrange() { return QColor(0xe3, 0x7c, 0x00); }
QColor successGreen() { return QColor(0x1e, 0x9e, 0x4a); }

QColor tertiaryText() {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.38);
    return c;
}

} // namespace Icons

QPixmap Icons::circledArrow(int size, const QColor &colour, bool up) {
    // Unlike pixmap(), this reads qApp directly, so it needs an application object to exist.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(int(size * dpr), int(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The circle is inset by half a pixel so that its antialiased edge is not clipped at the
    // pixmap border.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setPen(QPen(Qt::white, size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Worked example for size 20, pointing up: the centre line is x = 10, the tip is at y 5.6, the
    // tail at 14.4, and the wings end at (6.4, 9.2) and (13.6, 9.2). The stroke is 2.2 wide.
    // Pointing down mirrors this, with the tip at 14.4 and the wings at y 10.8.
    const qreal c = size / 2.0, tip = up ? size * 0.28 : size * 0.72, tail = up ? size * 0.72 : size * 0.28;
    const qreal wing = up ? size * 0.46 : size * 0.54;
    p.drawLine(QPointF(c, tail), QPointF(c, tip));
    p.drawLine(QPointF(c, tip), QPointF(size * 0.32, wing));
    p.drawLine(QPointF(c, tip), QPointF(size * 0.68, wing));
    return pm;
}
