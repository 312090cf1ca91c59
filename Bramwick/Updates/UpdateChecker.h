#pragma once
// The update check and download: a small JSON manifest ({"version","notes","url"}, optionally
// "sha256" and "size") read from the update address set at build time, and the offered package
// downloaded into the user's Downloads folder, then shown in its folder (never run). Only HTTPS is
// spoken, except with this machine (tests).
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

struct UpdateInfo {
    QString version, notes, url, sha256;
    qint64 size = 0;  // bytes; 0 when the manifest does not say
    bool operator==(const UpdateInfo &) const = default;
};

// The most a manifest may hold; a longer answer is not read further.
inline constexpr qint64 kUpdateManifestCap = 64 * 1024;
// The most a download may bring; the manifest's "size" can only lower it.
inline constexpr qint64 kUpdateDownloadCap = 512LL * 1024 * 1024;

// The manifest decoded; none when one of "version", "notes", "url" is missing or not a string,
// when the version is not dotted numbers (1.2.3, at most 32 characters: it names the saved file),
// or when "size" is there and not a positive whole number.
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
    ~UpdateChecker() override;

    // The address built in (CMake option BW_UPDATE_MANIFEST_URL); empty when not configured.
    static QUrl configuredManifestURL();
    bool configured() const { return manifestURL_.isValid() && !manifestURL_.isEmpty(); }

    const std::optional<UpdateInfo> &available() const { return available_; }
    // Withdraws the offer, and stops its download if one is running.
    void clearAvailable();
    const Phase &phase() const { return phase_; }
    bool upToDate() const { return upToDate_; }
    void clearUpToDate();
    QString currentVersion() const { return currentVersion_; }

    void checkForUpdate(bool userInitiated);
    // Downloads the offered package as Bramwick-<version>.<suffix>: it is written as it arrives
    // to a temporary file in the Downloads folder, which takes the final name only once whole and
    // verified. More than the manifest's size or the download cap, the smaller, fails the download.
    void downloadUpdate();
    // Stops a running download; what was received is deleted and nothing reaches Downloads.
    void cancelDownload();
    bool downloading() const { return download_ != nullptr; }

    // Where downloads go (the user's Downloads folder by default) and what is done with the
    // finished file: the screens show it in its folder (never run it); nothing by default.
    void setDownloadFolder(const QString &folder) { downloadFolder_ = folder; }
    void setOpener(std::function<void(const QString &path)> opener) { opener_ = std::move(opener); }
    // The most a download may bring (kUpdateDownloadCap); tests lower it so as not to send half
    // a gigabyte.
    void setDownloadCap(qint64 bytes) { downloadCap_ = bytes; }

signals:
    void changed();
    // A check or download ended (for tests and callers that wait).
    void finished();

private:
    struct Download;

    void setPhase(Phase phase);
    void answered(QNetworkReply *reply);
    void received(QNetworkReply *reply);
    void downloadDone(QNetworkReply *reply);
    void failDownload(const QString &message);

    QUrl manifestURL_;
    QString currentVersion_;
    QNetworkAccessManager *network_;
    std::optional<UpdateInfo> available_;
    Phase phase_;
    bool upToDate_ = false;
    bool checking_ = false;
    // Everything the running download reads is its own: the offer may be withdrawn meanwhile.
    std::unique_ptr<Download> download_;
    qint64 downloadCap_ = kUpdateDownloadCap;
    QString downloadFolder_;
    std::function<void(const QString &)> opener_;
};
