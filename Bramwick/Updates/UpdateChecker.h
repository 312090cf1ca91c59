#pragma once
// The update check and download: a small JSON manifest ({"version","notes","url"}, optionally
// "sha256") read from the update address set at build time, and the offered package downloaded
// into the user's Downloads folder, then shown in its folder (never run). Only HTTPS is spoken,
// except with this machine (tests).
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QFile;

struct UpdateInfo {
    QString version, notes, url, sha256;
    bool operator==(const UpdateInfo &) const = default;
};

// The manifest decoded; none when one of "version", "notes", "url" is missing or not a string.
std::optional<UpdateInfo> decodeUpdateManifest(const QByteArray &json);
// HTTPS, or plain HTTP to this machine (127.0.0.0/8, ::1, localhost).
bool isAllowedUpdateURL(const QUrl &url);

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, downloading, mounting, failed } kind = Kind::idle;
        double fraction = 0;  // downloading: 0..1, or negative while the size is unknown
        QString message;      // failed
        bool operator==(const Phase &) const = default;
    };

    // manifestURL empty: updates are not configured; no check runs.
    UpdateChecker(const QUrl &manifestURL, const QString &currentVersion, QObject *parent = nullptr);

    // The address built in (CMake option BW_UPDATE_MANIFEST_URL); empty when not configured.
    static QUrl configuredManifestURL();
    bool configured() const { return manifestURL_.isValid() && !manifestURL_.isEmpty(); }

    const std::optional<UpdateInfo> &available() const { return available_; }
    void clearAvailable();
    const Phase &phase() const { return phase_; }
    bool upToDate() const { return upToDate_; }
    void clearUpToDate();
    QString currentVersion() const { return currentVersion_; }

    void checkForUpdate(bool userInitiated);
    void downloadUpdate();
    // Stops a running download; what was received is deleted and nothing reaches Downloads.
    void cancelDownload();
    bool downloading() const { return download_ != nullptr; }

    // Where downloads go (the user's Downloads folder by default) and what is done with the
    // finished file: the screens show it in its folder (never run it); nothing by default.
    void setDownloadFolder(const QString &folder) { downloadFolder_ = folder; }
    void setOpener(std::function<void(const QString &path)> opener) { opener_ = std::move(opener); }

signals:
    void changed();
    // A check or download ended (for tests and callers that wait).
    void finished();

private:
    void setPhase(Phase phase);
    void downloadDone();
    void failDownload(const QString &message);

    QUrl manifestURL_;
    QString currentVersion_;
    QNetworkAccessManager *network_;
    std::optional<UpdateInfo> available_;
    Phase phase_;
    bool upToDate_ = false;
    bool checking_ = false;
    QNetworkReply *download_ = nullptr;
    bool cancelled_ = false;
    QFile *partial_ = nullptr;
    QString downloadFolder_;
    std::function<void(const QString &)> opener_;
};
