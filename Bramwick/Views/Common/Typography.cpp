/*
 * Builds every font, label and divider from the application's default font and palette. font()
 * picks a pixel size for each style, label() adds plain-text format and a tone colour, and
 * divider() draws a faint line in the window-text colour.
 */
#include "Views/Common/Typography.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>

#include "Views/Common/Icons.h"

namespace Typography {

// Starts from the application font, so the family follows the system and only pixel size and
// weight change. Only headline alters the weight: font(headline) becomes DemiBold, but
// font(headline, Bold) stays Bold.
QFont font(Style style, QFont::Weight weight) {
    QFont f = QApplication::font();
    int px = 14;
    QFont::Weight w = weight;
    switch (style) {
    case Style::body: px = 14; break;
    case Style::callout: px = 13; break;
    case Style::headline: px = 14; if (w == QFont::Normal) w = QFont::DemiBold; break;
    case Style::subheadline: px = 13; break;
    case Style::caption: px = 12; break;
    case Style::caption2: px = 11; break;
    case Style::title3: px = 17; break;
    case Style::title2: px = 20; break;
    case Style::title: px = 26; break;
    case Style::largeTitle: px = 30; break;
    }
    f.setPixelSize(px);
    f.setWeight(w);
    return f;
}

// Sets both WindowText and Text, so the colour holds whichever role the label paints with. Primary
// takes the application palette's colour rather than the label's own, so an earlier tone is
// undone.
void setTone(QLabel *l, Tone tone) {
    QPalette p = l->palette();
    QColor c = QApplication::palette().color(QPalette::WindowText);
    if (tone == Tone::secondary) c = Icons::secondaryText();
    if (tone == Tone::tertiary) c = Icons::tertiaryText();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    l->setPalette(p);
}

QLabel *label(const QString &text, Style style, Tone tone, QFont::Weight weight, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(font(style, weight));
    // Plain text shows markup literally; makeRow switches its labels to rich text afterwards.
    l->setTextFormat(Qt::PlainText);
    setTone(l, tone);
    return l;
}

QWidget *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette p = line->palette();
    QColor c = QApplication::palette().color(QPalette::WindowText);
    // Window text at 15% opacity, so the line follows light and dark palettes.
    c.setAlphaF(0.15);
    p.setColor(QPalette::WindowText, c);
    line->setPalette(p);
    return line;
}

} // namespace Typography
