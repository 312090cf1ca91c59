#pragma once
// A tiny HTTP server on this machine for the tests of what the app fetches: one canned answer per
// path (status, body, with or without Content-Length, cut off half-way, or held half-way).
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <vector>

// One answer per path: status, body, whether Content-Length is sent, whether the connection
// is cut after half the body (an interrupted download), and whether the second half waits for
// release() (a download still running), at most 10 s.
struct Answer {  // one canned answer
    int status = 200;
    QByteArray body;
    bool length = true;
    bool cut = false;
    bool held = false;
};

class LoopbackHttpServer : public QObject {
public:
    std::map<QString, Answer> answers;
    explicit LoopbackHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, this, [this] { ++ended; });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    // Connections closed, by either side.
    int ended = 0;
    // Answers sent half-way and waiting for release().
    int holding() const { return int(held_.size()); }
    // Sends the rest of every held answer.
    void release() {
        for (const auto &[s, rest] : held_) finish(s, rest);
        held_.clear();
    }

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
        if (a.held) {
            const QByteArray rest = a.body.mid(a.body.size() / 2);
            s->write(head + "\r\n" + a.body.left(a.body.size() / 2));
            s->flush();
            held_.emplace_back(s, rest);
            QTimer::singleShot(10000, s, [this, s, rest] { finish(s, rest); });
            return;
        }
        finish(s, head + "\r\n" + (a.cut ? a.body.left(a.body.size() / 2) : a.body));
    }
    void finish(QPointer<QTcpSocket> s, const QByteArray &bytes) {
        if (!s || s->state() != QAbstractSocket::ConnectedState) return;
        s->write(bytes);
        s->flush();
        s->disconnectFromHost();
    }
    QTcpServer server_;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
};

