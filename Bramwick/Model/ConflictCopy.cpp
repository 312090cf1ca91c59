#include "Model/ConflictCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The extension a synchroniser keeps at the end: the last ".xyz" of the name (none for a name
// without a dot).
const QString kExtension = QStringLiteral("(\\.[^.]*)?");

QString dateTimeText(const QString &date8, const QString &time6) {
    // "20261213", "101500" -> "2026-12-13 10:15:00"
    return date8.left(4) + u'-' + date8.mid(4, 2) + u'-' + date8.mid(6, 2) + u' ' + time6.left(2) + u':' +
           time6.mid(2, 2) + u':' + time6.mid(4, 2);
}

}  // namespace

std::optional<ConflictCopy> parseConflictName(const QString &fileName) {
    // Syncthing puts its mark before the last extension; the device is the first seven
    // characters of its id (base 32: A–Z, 2–7).
    static const QRegularExpression syncthing(QStringLiteral("^(.+)\\.sync-conflict-([0-9]{8})-([0-9]{6})-([A-Z2-7]{7})") +
                                              kExtension + u'$');
    // Nextcloud (and ownCloud's client): " (conflicted copy 2026-12-13 101500)"; some versions
    // put the user's name before the date.
    static const QRegularExpression nextcloud(
        QStringLiteral("^(.+) \\(conflicted copy (?:(.+) )?([0-9]{4}-[0-9]{2}-[0-9]{2}) ([0-9]{6})\\)") + kExtension + u'$');
    // Dropbox: " (Wang's conflicted copy 2026-12-13)", with " (1)" and on for more copies of a day.
    static const QRegularExpression dropbox(
        QStringLiteral("^(.+) \\((.+)['\u2019]s conflicted copy ([0-9]{4}-[0-9]{2}-[0-9]{2})(?: \\([0-9]+\\))?\\)") +
        kExtension + u'$');

    ConflictCopy copy;
    if (const auto m = syncthing.match(fileName); m.hasMatch()) {
        copy.tool = SyncTool::syncthing;
        copy.originalName = m.captured(1) + m.captured(5);
        copy.device = m.captured(4);
        copy.stamp = dateTimeText(m.captured(2), m.captured(3));
    } else if (const auto n = nextcloud.match(fileName); n.hasMatch()) {
        copy.tool = SyncTool::nextcloud;
        copy.originalName = n.captured(1) + n.captured(5);
        copy.device = n.captured(2);
        const QString t = n.captured(4);
        copy.stamp = n.captured(3) + u' ' + t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2);
    } else if (const auto d = dropbox.match(fileName); d.hasMatch()) {
        copy.tool = SyncTool::dropbox;
        copy.originalName = d.captured(1) + d.captured(4);
        copy.device = d.captured(2);
        copy.stamp = d.captured(3);
    } else {
        return std::nullopt;
    }
    // A copy of a copy ("profile.sync-conflict-….sync-conflict-….json") is a copy of the file.
    if (auto inner = parseConflictName(copy.originalName)) copy.originalName = inner->originalName;
    return copy;
}

QString syncToolName(SyncTool tool) {
    switch (tool) {
    case SyncTool::syncthing: return QStringLiteral("Syncthing");
    case SyncTool::nextcloud: return QStringLiteral("Nextcloud");
    case SyncTool::dropbox: return QStringLiteral("Dropbox");
    }
    return {};
}

QString conflictOrigin(const ConflictCopy &copy) {
    if (copy.device.isEmpty()) return syncToolName(copy.tool);
    return syncToolName(copy.tool) +
           (copy.tool == SyncTool::syncthing ? QStringLiteral(" · 设备 ") : QStringLiteral(" · ")) + copy.device;
}

bool isMergedMemberFile(const QString &fileName) {
    static const QRegularExpression values(QStringLiteral("^[A-Za-z0-9]+\\.values\\.json$"));
    return fileName == QLatin1String("profile.json") || fileName == QLatin1String("application.json") ||
           fileName == QLatin1String("questionnaire.json") || values.match(fileName).hasMatch();
}

std::vector<ConflictCopy> conflictCopiesIn(const QString &folder, const std::function<bool(const QString &)> &owned) {
    std::vector<ConflictCopy> found;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isSymLink()) continue;  // only the synchroniser's own plain files
        auto copy = parseConflictName(info.fileName());
        if (!copy || !owned(copy->originalName)) continue;
        copy->path = info.absoluteFilePath();
        found.push_back(std::move(*copy));
    }
    std::sort(found.begin(), found.end(),
              [](const ConflictCopy &a, const ConflictCopy &b) { return a.path < b.path; });
    return found;
}
