#include "Updates/UpdateChecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUuid>
#include <cstdio>

#include "Updates/VersionCompare.h"

#ifndef BW_UPDATE_MANIFEST_URL
#define BW_UPDATE_MANIFEST_URL ""
#endif

std::optional<UpdateInfo> decodeUpdateManifest(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char *key : {"version", "notes", "url"})
        if (!o.value(QLatin1String(key)).isString()) return std::nullopt;
    UpdateInfo info{o.value("version").toString(), o.value("notes").toString(), o.value("url").toString(), {}};
    if (o.value("sha256").isString()) info.sha256 = o.value("sha256").toString().trimmed().toLower();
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

UpdateChecker::UpdateChecker(const QUrl &manifestURL, const QString &currentVersion, QObject *parent)
    : QObject(parent), manifestURL_(manifestURL), currentVersion_(currentVersion),
      network_(new QNetworkAccessManager(this)) {
    downloadFolder_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void UpdateChecker::clearAvailable() {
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
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated, fail] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
            return fail(reply->errorString());  // no answer at all (an HTTP error still has a body to try)
        const auto info = decodeUpdateManifest(reply->readAll());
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
    if (partial_) {
        partial_->close();
        partial_->remove();  // a partial download is never left behind
        delete partial_;
        partial_ = nullptr;
    }
    setPhase({Phase::Kind::failed, 0, QStringLiteral("下载失败：") + message});
    emit finished();
}

void UpdateChecker::downloadUpdate() {
    if (!available_ || download_) return;
    const QUrl url(available_->url);
    if (!url.isValid() || url.isRelative()) return;
    if (!isAllowedUpdateURL(url)) return failDownload(QStringLiteral("只接受 HTTPS 下载地址"));
    setPhase({Phase::Kind::downloading, -1.0, {}});
    partial_ = new QFile(QDir(QDir::tempPath()).filePath(
        QStringLiteral("bramwick-update-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".part")));
    if (!partial_->open(QIODevice::WriteOnly)) return failDownload(partial_->errorString());
    download_ = network_->get(QNetworkRequest(url));
    connect(download_, &QNetworkReply::readyRead, this, [this] {
        if (partial_ && download_) partial_->write(download_->readAll());
    });
    connect(download_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0) setPhase({Phase::Kind::downloading, double(received) / double(total), {}});
    });
    connect(download_, &QNetworkReply::finished, this, &UpdateChecker::downloadDone);
}

void UpdateChecker::cancelDownload() {
    if (download_) {
        cancelled_ = true;
        download_->abort();  // finished follows, with OperationCanceledError
    }
}

void UpdateChecker::downloadDone() {
    QNetworkReply *reply = download_;
    download_ = nullptr;
    reply->deleteLater();
    if (partial_) partial_->write(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (cancelled_) {
        cancelled_ = false;
        failDownload(QStringLiteral("已取消"));
        phase_ = Phase{};
        emit changed();
        return;
    }
    if (status && (status < 200 || status > 299)) return failDownload(QStringLiteral("HTTP %1").arg(status));
    if (reply->error() != QNetworkReply::NoError) return failDownload(reply->errorString());
    const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (!partial_->flush() || (expected > 0 && partial_->size() != expected))
        return failDownload(QStringLiteral("下载不完整"));
    partial_->close();
    if (!available_->sha256.isEmpty()) {
        QFile check(partial_->fileName());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!check.open(QIODevice::ReadOnly) || !hash.addData(&check) ||
            QString::fromLatin1(hash.result().toHex()) != available_->sha256)
            return failDownload(QStringLiteral("校验和与清单不符，已丢弃"));
    }
    if (downloadFolder_.isEmpty() || !QDir().mkpath(downloadFolder_)) return failDownload(QStringLiteral("找不到下载文件夹"));
    const QString suffix = QFileInfo(QUrl(available_->url).path()).suffix();
    const QString destination = QDir(downloadFolder_).filePath(QStringLiteral("Bramwick-") + available_->version +
                                                               (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
    QFile::remove(destination);
    if (!QFile::rename(partial_->fileName(), destination)) {
        // Another file system: copy, then drop the temporary.
        if (!QFile::copy(partial_->fileName(), destination)) return failDownload(QStringLiteral("无法放进下载文件夹"));
        partial_->remove();
    }
    delete partial_;
    partial_ = nullptr;
    setPhase({Phase::Kind::mounting, 0, {}});
    if (opener_) opener_(destination);
    phase_ = Phase{};
    available_.reset();
    emit changed();
    emit finished();
}
