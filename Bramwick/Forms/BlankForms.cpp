/*
 * Brings blank PDF forms into the user forms folder in two ways. BlankFormDownload fetches one
 * file over HTTPS and reports through finished or failed. takeBlankFormsFrom copies files with the
 * expected names out of a folder and checks each one with formInfo. Both write to a ".part" file
 * and then rename it over the final name, so a failed write leaves no partial file under the real
 * name. downloadFailureText and describeBlankFormsTaken turn the outcomes into the user's
 * messages.
 */
#include "Forms/BlankForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "EngineClient/Bramwick.h"
#include "Forms/FormCatalog.h"
#include "Model/AppResources.h"

namespace {

QString printed(const std::string &formId) { return QString::fromStdString(printedFormNumber(formId)); }

QString folderHint(const QString &fileName) {
    return QStringLiteral("也可以在能上网的电脑上从官网下载 %1，放进一个文件夹，再点「从文件夹选取…」取用。").arg(fileName);
}

// The cause of a network error, in words a consultant understands; empty for an HTTP answer.
QString networkCause(QNetworkReply::NetworkError error, const QString &detail) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器：本机没有联网，或域名解析失败");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接被对方中断");
    case QNetworkReply::TimeoutError:
    // A transfer timeout aborts the reply, which Qt reports as OperationCanceledError, so both are
    // shown as a timeout.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法建立安全连接（HTTPS），可能被网络拦截");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("网络暂时不可用");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("代理服务器出错");
    // Any other error shows Qt's own error text in brackets.
    default:
        return QStringLiteral("网络出错（%1）").arg(detail);
    }
}

} // namespace

QUrl officialBlankFormURL(const QString &fileName) {
    return QUrl(QStringLiteral("https://www.canada.ca/content/dam/ircc/migration/ircc/english/pdf/kits/forms/") + fileName);
}

QString downloadFailureText(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url, const QString &fileName,
                            const QString &detail) {
    // A nonzero status means the server did answer, so 404 gives the HTTP message. Status 0 means
    // no answer, and the network cause is given instead.
    if (httpStatus != 0)
        return QStringLiteral("下载 %1 失败：官网 %2 答复 HTTP %3，表的地址可能已变。").arg(fileName, url.host()).arg(httpStatus) +
               folderHint(fileName);
    return QStringLiteral("下载 %1 失败：连不上官网 %2（%3）。请检查本机的网络连接、代理或防火墙。")
               .arg(fileName, url.host(), networkCause(error, detail)) +
           folderHint(fileName);
}

BlankFormDownload::BlankFormDownload(const QUrl &url, const QString &fileName, QObject *parent)
    : QObject(parent), url_(url), fileName_(fileName), network_(new QNetworkAccessManager(this)) {}

void BlankFormDownload::start() {
    QNetworkRequest request(url_);
    // Redirects are followed only when they do not go from HTTPS down to HTTP. The transfer is
    // aborted after 60 seconds without data.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &BlankFormDownload::done);
}

void BlankFormDownload::done() {
    // deleteLater keeps the reply usable for the rest of this function; it is deleted once control
    // returns to the event loop.
    reply_->deleteLater();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
        // A network error that comes with a 2xx status, such as a connection dropped during the
        // body, is passed as status 0, so the text names the network cause.
        emit failed(downloadFailureText(reply_->error(), status >= 200 && status <= 299 ? 0 : status, url_, fileName_,
                                        reply_->errorString()));
        return;
    }
    const QByteArray bytes = reply_->readAll();
    // Any non-PDF body is rejected before anything is written, such as an HTML page from a proxy
    // or a redirect to another page.
    if (!bytes.startsWith("%PDF-")) {
        emit failed(QStringLiteral("下载 %1 失败：官网 %2 给的不是 PDF 文件（可能被网络拦截，或转到了别的网页）。")
                        .arg(fileName_, url_.host()) +
                    folderHint(fileName_));
        return;
    }
    QDir().mkpath(userFormsFolder());
    const QString path = QDir(userFormsFolder()).filePath(fileName_);
    QFile part(path + QStringLiteral(".part"));
    // A failed open, a short write or a failed flush removes the ".part" file, so nothing
    // half-written remains.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(bytes) != bytes.size() || !part.flush()) {
        part.remove();
        emit failed(QStringLiteral("无法保存空白表到 ") + userFormsFolder());
        return;
    }
    part.close();
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(part.fileName(), path)) {
        part.remove();
        emit failed(QStringLiteral("无法保存空白表到 ") + userFormsFolder());
        return;
    }
    emit finished(path);
}

BlankFormsTaken takeBlankFormsFrom(const QString &folder) {
    BlankFormsTaken result;
    const QDir dir(folder);
    const QFileInfo info(folder);
    // Checked in order: the folder exists, is a folder, and is readable. The first failure sets
    // problem and returns with both lists empty.
    if (!info.exists()) {
        result.problem = QStringLiteral("文件夹不存在");
        return result;
    }
    if (!info.isDir()) {
        result.problem = QStringLiteral("不是文件夹");
        return result;
    }
    if (!info.isReadable()) {
        result.problem = QStringLiteral("没有读取权限");
        return result;
    }
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const FormMapping &form : formCatalog()) {
        // The expected name is the last path component of form.blank plus ".pdf".
        const QString name = QFileInfo(QString::fromStdString(form.blank)).fileName() + QStringLiteral(".pdf");
        // The name as the site gives it first, then any other letter case ("IMM5257E.pdf").
        QStringList matches;
        for (const QString &file : files)
            if (file.compare(name, Qt::CaseInsensitive) == 0) matches.insert(file == name ? 0 : matches.size(), file);
        for (const QString &file : matches) {
            const QString from = dir.filePath(file);
            // Entries that are no longer regular files when checked again are skipped without a
            // message.
            if (!QFileInfo(from).isFile()) continue;
            std::string found;
            try {
                found = Bramwick::formInfo(from.toStdString()).form;
            } catch (const BWError &) {
                result.refused << QStringLiteral("%1 不是可读的 PDF 表").arg(file);
                continue;
            }
            // The form number read from the file must equal form.id. An empty number gives "not a
            // X form"; any other number names the form the file really is.
            if (found != form.id) {
                result.refused << (found.empty() ? QStringLiteral("%1 不是 %2 表").arg(file, printed(form.id))
                                                 : QStringLiteral("%1 是 %2 表，不是 %3 表")
                                                       .arg(file, printed(found), printed(form.id)));
                continue;
            }
            QDir().mkpath(userFormsFolder());
            const QString to = QDir(userFormsFolder()).filePath(name);
            // A stale ".part" file is removed first because QFile::copy does not overwrite an
            // existing target.
            QFile::remove(to + QStringLiteral(".part"));
            QFile source(from);
            if (!source.copy(to + QStringLiteral(".part"))) {
                result.refused << QStringLiteral("%1 无法复制到 %2（%3）").arg(file, userFormsFolder(), source.errorString());
                QFile::remove(to + QStringLiteral(".part"));
                continue;
            }
            QFile::remove(to);
            if (!QFile::rename(to + QStringLiteral(".part"), to)) {
                QFile::remove(to + QStringLiteral(".part"));
                result.refused << QStringLiteral("%1 无法放进 %2").arg(file, userFormsFolder());
                continue;
            }
            result.taken.push_back({name, file});
            // The first accepted candidate ends the search for this form, so any later spellings
            // are neither taken nor refused.
            break;
        }
    }
    return result;
}

QString describeBlankFormsTaken(const BlankFormsTaken &result, const QString &folder) {
    const QString where = QDir::toNativeSeparators(folder);
    // The messages are chosen in this order: a folder problem, nothing found, everything refused,
    // then taken files plus any refusals.
    if (!result.problem.isEmpty()) return QStringLiteral("没有取用空白表：无法读取 %1（%2）。").arg(where, result.problem);
    QStringList names;
    for (const FormMapping &form : formCatalog())
        names << QFileInfo(QString::fromStdString(form.blank)).fileName() + QStringLiteral(".pdf");
    if (result.taken.empty() && result.refused.isEmpty())
        return QStringLiteral("没有取用空白表：%1 里没有 %2（文件名大小写不限）。").arg(where, names.join(QStringLiteral(" 或 ")));
    if (result.taken.empty())
        return QStringLiteral("没有取用空白表：%1。").arg(result.refused.join(QStringLiteral("；")));
    QStringList taken;
    for (const auto &form : result.taken)
        taken << (form.from == form.name ? form.name : QStringLiteral("%1（来自 %2）").arg(form.name, form.from));
    QString text = QStringLiteral("已取用 %1。").arg(taken.join(QStringLiteral("、")));
    if (!result.refused.isEmpty()) text += QStringLiteral("未取用：%1。").arg(result.refused.join(QStringLiteral("；")));
    return text;
}
