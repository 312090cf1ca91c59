/*
 * Empties a layout and every layout nested in it. Each widget is hidden at once and deleted later
 * through the event loop, so a widget whose own handler started the clearing is not destroyed in
 * the middle of that call.
 */
#include "Views/Common/LayoutClearing.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Nested layouts are emptied first, then removed along with their item by the delete
        // below.
        if (QLayout *inner = item->layout()) clearLayout(inner);
        delete item;
    }
}
