/*
 * A proxy style over Fusion that sets the tooltip wake-up delay and draws an accent-coloured
 * rounded frame only when focus arrived by keyboard. The frame appears on focus rectangles, push
 * buttons, tool buttons and combo boxes. applyAppLook installs this style, ensures the icon theme,
 * and switches the application font to the first listed Chinese font that is installed.
 */
#include "Views/Common/AppStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOption>

#include "Views/Common/Icons.h"

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return toolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

namespace {

// Keyboard focus on a control, shown since the keyboard moved it (as the platform style decides).
bool keyboardFocus(const QStyleOption *option) {
    // A null option counts as no keyboard focus.
    return option && (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

void drawFocusFrame(QPainter *painter, const QRect &rect) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Icons::accent(), AppStyle::focusFrameWidth));
    painter->setBrush(Qt::NoBrush);
    // The rectangle is inset by half the pen width, so the stroke is drawn wholly inside it.
    const qreal inset = AppStyle::focusFrameWidth / 2.0;
    painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), 5, 5);
    painter->restore();
}

} // namespace

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const {
    if (element == PE_FrameFocusRect) {
        // The base style's focus rectangle is never drawn; without a keyboard focus change,
        // nothing is drawn at all.
        if (option && (option->state & State_KeyboardFocusChange)) drawFocusFrame(painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // The frame is drawn after the base control, so it lies on top of it.
    if (element == CE_PushButton && keyboardFocus(option)) drawFocusFrame(painter, option->rect);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_ToolButton || control == CC_ComboBox) && keyboardFocus(option))
        drawFocusFrame(painter, option->rect);
}

void applyAppLook() {
    QApplication::setStyle(new AppStyle(QStringLiteral("Fusion")));
    Icons::ensureTheme();
    const QStringList families = QFontDatabase::families();
    // The first family found wins; if none is installed, the font stays as it was.
    for (const QString &f : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("PingFang SC"),
                             QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Source Han Sans SC")}) {
        if (families.contains(f)) {
            QFont font = QApplication::font();
            font.setFamily(f);
            QApplication::setFont(font);
            break;
        }
    }
}
