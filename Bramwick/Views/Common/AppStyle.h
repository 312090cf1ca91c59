#pragma once
// The application style: the platform style with tooltips appearing after 1000 ms, and a focus
// frame in the accent colour on every control the keyboard reaches (buttons, tool buttons, rows),
// drawn once the keyboard has moved the focus.
#include <QProxyStyle>

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int toolTipDelayMs = 1000;
    static constexpr int focusFrameWidth = 2;
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

// Installs AppStyle, the icon theme and a font that covers Chinese text on the running application.
void applyAppLook();
