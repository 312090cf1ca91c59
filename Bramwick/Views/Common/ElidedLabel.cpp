/*
 * Keeps the whole text in full_ and shows an elided copy of it. The copy is worked out again
 * whenever the text, the widget's size or its font changes.
 */
#include "Views/Common/ElidedLabel.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text) {
    full_ = text;
    setToolTip(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics m(font());
    // The minimum width is four ellipsis advances, so a squeezed label still shows a few
    // characters and not only "…".
    return {m.horizontalAdvance(QStringLiteral("…")) * 4, m.height()};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(full_) + 2, m.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() {
    // Negative widths are clamped to 0. setText runs only when the shortened text really differs,
    // which avoids needless repaints on every resize.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
    if (shown != text()) setText(shown);
}
