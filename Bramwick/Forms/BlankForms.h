#pragma once
// The blank official forms on a machine whose installation does not ship them: fetched from the
// authority's site into the user's forms folder (userFormsFolder), or taken from a chosen folder.
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The authority's address of a blank form ("imm5257e.pdf").
QUrl officialBlankFormURL(const QString &fileName);

// One download of a blank form into the user's forms folder. A failed download (no connection, an
// HTTP error, an answer that is not a PDF) leaves nothing behind and says why.
class BlankFormDownload : public QObject {
    Q_OBJECT
public:
    BlankFormDownload(const QUrl &url, const QString &fileName, QObject *parent = nullptr);
    void start();

signals:
    void finished(const QString &path);
    void failed(const QString &message);

private:
    void done();

    QUrl url_;
    QString fileName_;
    QNetworkAccessManager *network_;
    QNetworkReply *reply_ = nullptr;
};
