/*
 * Turns each version into a list of numbers and compares the lists from the first piece, so the
 * first piece that differs decides which version is newer.
 */
#include "Updates/VersionCompare.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

std::vector<qint64> pieces(const QString &version) {
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
    std::vector<qint64> out;
    for (const QString &piece : version.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        // A piece like "0-beta", or one too large for qint64, counts as 0; "1..2" gives two pieces
        // because empty parts are skipped.
        const qint64 v = number.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
        out.push_back(ok ? v : 0);
    }
    return out;
}

} // namespace

bool isNewer(const QString &remote, const QString &current) {
    const auto r = pieces(remote), c = pieces(current);
    for (size_t i = 0; i < std::max(r.size(), c.size()); ++i) {
        const qint64 a = i < r.size() ? r[i] : 0, b = i < c.size() ? c[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}
