#include "Forms/BlankForms.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Model/AppResources.h"

QUrl officialBlankFormURL(const QString &fileName) {
    return QUrl(QStringLiteral("https://www.canada.ca/content/dam/ircc/migration/ircc/english/pdf/kits/forms/") + fileName);
}

BlankFormDownload::BlankFormDownload(const QUrl &url, const QString &fileName, QObject *parent)
    : QObject(parent), url_(url), fileName_(fileName), network_(new QNetworkAccessManager(this)) {}

void BlankFormDownload::start() {
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &BlankFormDownload::done);
}

void BlankFormDownload::done() {
    reply_->deleteLater();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
        emit failed(status ? QStringLiteral("下载失败：HTTP %1").arg(status)
                           : QStringLiteral("下载失败：") + reply_->errorString());
        return;
    }
    const QByteArray bytes = reply_->readAll();
    if (!bytes.startsWith("%PDF-")) {
        emit failed(QStringLiteral("下载失败：收到的不是 PDF 文件"));
        return;
    }
    QDir().mkpath(userFormsFolder());
    const QString path = QDir(userFormsFolder()).filePath(fileName_);
    QFile part(path + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(bytes) != bytes.size() || !part.flush()) {
        part.remove();
        emit failed(QStringLiteral("无法保存空白表到 ") + userFormsFolder());
        return;
    }
    part.close();
    QFile::remove(path);
    if (!QFile::rename(part.fileName(), path)) {
        part.remove();
        emit failed(QStringLiteral("无法保存空白表到 ") + userFormsFolder());
        return;
    }
    emit finished(path);
}
