#pragma once
// The blank official forms on a machine whose installation does not ship them: fetched from the
// authority's site into the user's forms folder (userFormsFolder), or taken from a chosen folder.
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

class QNetworkAccessManager;

// The authority's address of a blank form ("imm5257e.pdf").
QUrl officialBlankFormURL(const QString &fileName);

// One download of a blank form into the user's forms folder. A failed download (no connection, an
// HTTP error, an answer that is not a PDF) leaves nothing behind and says why (downloadFailureText).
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

// Why the download of `fileName` from `url` failed, in Chinese: the network and its cause (no
// connection, a refused or timed-out connection, the secure connection, the proxy), or the
// site's HTTP answer (httpStatus, when there was one), and that the form can be taken from a
// folder instead ("从文件夹选取…"). `detail` is Qt's own description of the error.
QString downloadFailureText(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url, const QString &fileName,
                            const QString &detail);

// What taking the blank forms from a folder did.
struct BlankFormsTaken {
    struct Form {
        QString name;  // as kept: "imm5257e.pdf"
        QString from;  // the file's name in the folder: "IMM5257E.pdf"
    };
    std::vector<Form> taken;
    QStringList refused;  // files that were there but not taken, each with why
    QString problem;      // the folder itself could not be read
};

// Copies the blank form of each supported form found in `folder` (imm5257e.pdf, imm1295e.pdf,
// whatever the letter case of the file names) into userFormsFolder(); a file is taken only when
// the engine reads it as that form.
BlankFormsTaken takeBlankFormsFrom(const QString &folder);
// What the forms panel says of it: the forms taken, else why none was.
QString describeBlankFormsTaken(const BlankFormsTaken &result, const QString &folder);
