/*
 * Makes names usable as folder names and as displayed text by replacing characters one by one, and
 * picks a free path by adding a counter. Only uniqueFolderPath looks at the disk, and it only
 * checks what already exists.
 */
#include "Model/FolderNames.h"

#include <QDir>
#include <QFileInfo>

QString safeFolderName(const QString &name) {
    QString out = name;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            c = u'_';
            break;
        default:
            // C0 controls, DEL and the C1 range U+0080 to U+009F; every character above that is
            // kept.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) c = u'_';
            break;
        }
    }
    // "." and ".." would name the parent or the folder itself, never a new folder.
    if (out == u"." || out == u"..") out.fill(u'_');
    return out;
}

QString personNameOrDefault(const QString &name) {
    QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("申请人") : trimmed;
}

QString uniqueFolderPath(const QString &parent, const QString &baseName) {
    QDir dir(parent);
    QString candidate = dir.filePath(baseName);
    // exists() misses a link that leads nowhere, so isSymLink() counts it too. With "Case" and
    // "Case 2" taken, the loop ends at "Case 3".
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = dir.filePath(baseName + u' ' + QString::number(n));
    return candidate;
}

bool isUnsafeForDisplay(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

QString safeForDisplay(const QString &text) {
    QString out;
    out.reserve(text.size());
    // Works on code points, so a character outside the BMP (a surrogate pair in UTF-16) is judged
    // and copied as one.
    for (const char32_t c : text.toUcs4()) {
        if (isUnsafeForDisplay(c)) out += QChar(0xFFFD);
        else out += QString::fromUcs4(&c, 1);
    }
    return out;
}
