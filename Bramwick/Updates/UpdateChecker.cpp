#include "Updates/UpdateChecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Updates/VersionCompare.h"

#ifndef BW_UPDATE_MANIFEST_URL
#define BW_UPDATE_MANIFEST_URL ""
#endif

namespace {

// Dotted numbers only: the version goes into a file name in the Downloads folder.
bool isPlainVersion(const QString &version) {
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return version.size() <= 32 && plain.match(version).hasMatch();
}

// A JSON number that is a whole count of bytes, up to 2^53 (beyond, doubles skip integers).
std::optional<qint64> byteCount(const QJsonValue &value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!(d >= 1 && d <= 9007199254740992.0) || std::floor(d) != d) return std::nullopt;
    return qint64(d);
}

// Bramwick-<version>.<suffix of the address>, the suffix kept only when it is a plain one (deb).
QString packageFileName(const UpdateInfo &offer) {
    static const QRegularExpression plainSuffix(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,10}")));
    const QString suffix = QFileInfo(QUrl(offer.url).path()).suffix();
    return QStringLiteral("Bramwick-") + offer.version +
           (plainSuffix.match(suffix).hasMatch() ? QStringLiteral(".") + suffix : QString());
}

QString tooLarge(qint64 cap) { return QStringLiteral("文件大于允许的 %1 字节，已丢弃").arg(cap); }

} // namespace

std::optional<UpdateInfo> decodeUpdateManifest(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char *key : {"version", "notes", "url"})
        if (!o.value(QLatin1String(key)).isString()) return std::nullopt;
    UpdateInfo info{o.value("version").toString(), o.value("notes").toString(), o.value("url").toString(), {}};
    if (!isPlainVersion(info.version)) return std::nullopt;
    if (o.value("sha256").isString()) info.sha256 = o.value("sha256").toString().trimmed().toLower();
    if (o.contains(QLatin1String("size"))) {
        const auto size = byteCount(o.value("size"));
        if (!size) return std::nullopt;
        info.size = *size;
    }
    return info;
}

bool isAllowedUpdateURL(const QUrl &url) {
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QUrl UpdateChecker::configuredManifestURL() { return QUrl(QString::fromUtf8(BW_UPDATE_MANIFEST_URL)); }

// A running download: the reply, the file it is written to, and a copy of what it needs of the offer.
struct UpdateChecker::Download {
    QNetworkReply *reply = nullptr;
    QSaveFile file;  // a temporary beside the final name; discarded unless committed
    QCryptographicHash hash{QCryptographicHash::Sha256};
    QString sha256;       // expected, lower-case hex; empty: not checked
    qint64 size = 0;      // the manifest's size; 0: not given
    qint64 cap = 0;       // the most accepted
    qint64 received = 0;
    QString stopped;      // why the download was stopped early; empty: it was not
    bool cancelled = false;

    // Bytes that arrived: written and hashed, or the reason to stop.
    void store(const QByteArray &bytes) {
        received += bytes.size();
        if (received > cap) stopped = tooLarge(cap);
        else if (file.write(bytes) != bytes.size()) stopped = file.errorString();
        else hash.addData(bytes);
    }
};

UpdateChecker::UpdateChecker(const QUrl &manifestURL, const QString &currentVersion, QObject *parent)
    : QObject(parent), manifestURL_(manifestURL), currentVersion_(currentVersion),
      network_(new QNetworkAccessManager(this)) {
    downloadFolder_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::clearAvailable() {
    cancelDownload();
    available_.reset();
    emit changed();
}

void UpdateChecker::clearUpToDate() {
    upToDate_ = false;
    emit changed();
}

void UpdateChecker::setPhase(Phase phase) {
    if (phase == phase_) return;
    phase_ = std::move(phase);
    emit changed();
}

void UpdateChecker::checkForUpdate(bool userInitiated) {
    if (checking_ || !configured()) {
        if (!configured()) emit finished();
        return;
    }
    auto fail = [this, userInitiated](const QString &why) {
        std::fprintf(stderr, "[Update] 检查失败：%s\n", why.toUtf8().constData());
        if (userInitiated) setPhase({Phase::Kind::failed, 0, QStringLiteral("检查更新失败，请稍后再试")});
        checking_ = false;
        emit finished();
    };
    if (!isAllowedUpdateURL(manifestURL_)) return fail(QStringLiteral("更新地址不是 HTTPS：") + manifestURL_.toString());
    checking_ = true;
    QNetworkRequest request(manifestURL_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(15000);
    QNetworkReply *reply = network_->get(request);
    // At most one byte past the cap is read: enough to know the manifest is too long.
    reply->setReadBufferSize(kUpdateManifestCap + 1);
    struct Body {
        QByteArray bytes;
        bool tooLong = false;
    };
    auto body = std::make_shared<Body>();
    const auto take = [reply, body] {
        body->bytes += reply->read(kUpdateManifestCap + 1 - body->bytes.size());
        if (body->bytes.size() > kUpdateManifestCap) body->tooLong = true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, body] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kUpdateManifestCap) {
            body->tooLong = true;
            reply->abort();  // finished follows
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, take] {
        if (body->tooLong) return;
        take();
        if (body->tooLong) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, take, userInitiated, fail] {
        reply->deleteLater();
        if (!body->tooLong) take();
        if (body->tooLong) return fail(QStringLiteral("清单超过 %1 字节").arg(kUpdateManifestCap));
        if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
            return fail(reply->errorString());  // no answer at all (an HTTP error still has a body to try)
        const auto info = decodeUpdateManifest(body->bytes);
        if (!info) return fail(QStringLiteral("清单不是预期的 JSON"));
        if (isNewer(info->version, currentVersion_)) {
            available_ = info;
            phase_ = Phase{};
            emit changed();
        } else if (userInitiated) {
            upToDate_ = true;
            emit changed();
        }
        checking_ = false;
        emit finished();
    });
}

void UpdateChecker::failDownload(const QString &message) {
    setPhase({Phase::Kind::failed, 0, QStringLiteral("下载失败：") + message});
    emit finished();
}

void UpdateChecker::downloadUpdate() {
    if (!available_ || download_) return;
    const UpdateInfo &offer = *available_;
    const QUrl url(offer.url);
    if (!url.isValid() || url.isRelative()) return failDownload(QStringLiteral("清单里的下载地址无效"));
    if (!isAllowedUpdateURL(url)) return failDownload(QStringLiteral("只接受 HTTPS 下载地址"));
    if (downloadFolder_.isEmpty() || !QDir().mkpath(downloadFolder_)) return failDownload(QStringLiteral("找不到下载文件夹"));
    auto d = std::make_unique<Download>();
    d->sha256 = offer.sha256;
    d->size = offer.size;
    d->cap = offer.size > 0 ? std::min(offer.size, downloadCap_) : downloadCap_;
    d->file.setFileName(QDir(downloadFolder_).filePath(packageFileName(offer)));
    if (!d->file.open(QIODevice::WriteOnly)) return failDownload(d->file.errorString());
    QNetworkReply *reply = network_->get(QNetworkRequest(url));
    // The reply holds little: what arrives goes to the file at once, and the server waits meanwhile.
    reply->setReadBufferSize(1024 * 1024);
    d->reply = reply;
    download_ = std::move(d);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { answered(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { received(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 total) {
        if (download_ && download_->reply == reply && total > 0)
            setPhase({Phase::Kind::downloading, double(got) / double(total), {}});
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { downloadDone(reply); });
    setPhase({Phase::Kind::downloading, -1.0, {}});
}

void UpdateChecker::cancelDownload() {
    if (download_) {
        download_->cancelled = true;
        download_->reply->abort();  // finished follows, with OperationCanceledError
    }
}

// A refusal or a size over the cap stops the download before its body is read.
void UpdateChecker::answered(QNetworkReply *reply) {
    if (!download_ || download_->reply != reply || !download_->stopped.isEmpty()) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) download_->stopped = QStringLiteral("HTTP %1").arg(status);
    else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > download_->cap)
        download_->stopped = tooLarge(download_->cap);
    if (!download_->stopped.isEmpty()) reply->abort();  // finished follows
}

void UpdateChecker::received(QNetworkReply *reply) {
    if (!download_ || download_->reply != reply || !download_->stopped.isEmpty()) return;
    download_->store(reply->readAll());
    if (!download_->stopped.isEmpty()) reply->abort();  // finished follows
}

void UpdateChecker::downloadDone(QNetworkReply *reply) {
    reply->deleteLater();
    if (!download_ || download_->reply != reply) return;
    std::unique_ptr<Download> d = std::move(download_);
    // What was received is dropped before anyone hears of the end (the message is a copy: it may
    // come from the download dropped).
    const auto fail = [this, &d](QString message) {
        d.reset();
        failDownload(message);
    };
    if (d->cancelled) {
        d.reset();
        setPhase(Phase{});
        emit finished();
        return;
    }
    if (d->stopped.isEmpty()) d->store(reply->readAll());  // what came with the end
    if (!d->stopped.isEmpty()) return fail(d->stopped);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status && (status < 200 || status > 299)) return fail(QStringLiteral("HTTP %1").arg(status));
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if ((length > 0 && d->received != length) || (d->size > 0 && d->received != d->size))
        return fail(QStringLiteral("下载不完整"));
    if (!d->sha256.isEmpty() && QString::fromLatin1(d->hash.result().toHex()) != d->sha256)
        return fail(QStringLiteral("校验和与清单不符，已丢弃"));
    const QString destination = d->file.fileName();
    if (!d->file.commit()) return fail(QStringLiteral("无法放进下载文件夹：") + d->file.errorString());
    d.reset();
    setPhase({Phase::Kind::mounting, 0, {}});
    if (opener_) opener_(destination);
    phase_ = Phase{};
    available_.reset();
    emit changed();
    emit finished();
}
