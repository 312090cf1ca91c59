#pragma once
// A tiny HTTP server on this machine for the tests of what the app fetches: one canned answer per
// path (status, body, with or without Content-Length, or cut off half-way).
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

// One answer per path: status, body, whether Content-Length is sent, and whether the connection
// is cut after half the body (an interrupted download).
struct Answer {  // one canned answer
    int status = 200;
    QByteArray body;
    bool length = true;
    bool cut = false;
};

class LoopbackHttpServer : public QObject {
public:
    std::map<QString, Answer> answers;
    explicit LoopbackHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

private:
    void serve(QTcpSocket *s) {
        // The request may arrive in pieces: answer once its head is complete.
        const QByteArray request = s->property("request").toByteArray() + s->readAll();
        s->setProperty("request", request);
        if (!request.contains("\r\n\r\n") || s->property("answered").toBool()) return;
        s->setProperty("answered", true);
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        const auto it = answers.find(path);
        const Answer a = it == answers.end() ? Answer{404, "not found"} : it->second;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nConnection: close\r\n";
        if (a.length) head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        s->write(head + "\r\n" + (a.cut ? a.body.left(a.body.size() / 2) : a.body));
        s->flush();
        s->disconnectFromHost();
    }
    QTcpServer server_;
};

