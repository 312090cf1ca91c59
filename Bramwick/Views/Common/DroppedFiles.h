#pragma once
// The first local PDF file of a drag and drop; empty when there is none.
#include <QMimeData>
#include <QString>
#include <QUrl>

inline QString droppedPdf(const QMimeData *mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return url.toLocalFile();
    return {};
}
