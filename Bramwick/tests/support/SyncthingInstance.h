/*
 * Instance::start runs `syncthing generate` into the home, rewrites the generated config.xml, then
 * runs `syncthing serve` on two freshly chosen ports and reads its merged output until the API
 * announces itself, finally asking /rest/system/status for the device ID. After that, call sends
 * one REST request with the API key and blocks in a local event loop. pollEvents and takeEvents
 * split a long poll in two, so that waitUntil can run one on each instance at once and move each
 * instance's lastEvent_ cursor forward. start reports failure as false, and fail stores the reason
 * in why_; the process output collects in log_.
 */
#pragma once
// One Syncthing instance on this machine for the shared-archive tests: its own home, its API and
// sync ports on 127.0.0.1, discovery, relays, NAT and usage reports off, so it talks to nothing
// but the other instances of the test. Driven through its REST API; stopped with the object.
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace syncthing_test {

// Empty when syncthing is not on PATH; the share test checks this to skip, and start cannot run
// either command without it.
inline QString executable() { return QStandardPaths::findExecutable(QStringLiteral("syncthing")); }

// A port nothing listens on right now.
inline quint16 freePort() {
    QTcpServer probe;
    // Port 0 lets the system choose the port; it is read before probe is destroyed on return,
    // which closes the socket so syncthing can bind that port.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Reply {
    int status = 0;  // HTTP status; 0 when there was no answer
    // Parsed without exceptions, so a body that is not JSON becomes a discarded value; raw keeps
    // the bytes for failure messages.
    nlohmann::json body;
    QByteArray raw;
};

class Instance {
public:
    explicit Instance(QString home) : home_(std::move(home)) { net_.setProxy(QNetworkProxy::NoProxy); }
    // stop returns at once when the process never started, so destroying an unstarted Instance is
    // harmless.
    ~Instance() { stop(); }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    QString deviceId() const { return deviceId_; }
    QString why() const { return why_; }
    // The highest event id that takeEvents has seen; pollEvents passes it as `since`, so events
    // already taken are not returned again.
    qint64 lastEventId() const { return lastEvent_; }

    // Makes the home (keys and configuration), starts the instance and waits until its API answers.
    bool start(const QDeadlineTimer &deadline) {
        QDir().mkpath(home_);
        guiPort_ = freePort();
        listenPort_ = freePort();
        // The key is derived from the GUI port (port 40000 gives bramwick-test-40000), so two
        // instances in one test get different keys.
        apiKey_ = QStringLiteral("bramwick-test-%1").arg(guiPort_);
        QProcess generate;
        generate.setProcessEnvironment(environment());
        generate.setProcessChannelMode(QProcess::MergedChannels);
        generate.start(executable(), {QStringLiteral("generate"), QStringLiteral("--home=") + home_,
                                      QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
        // The remaining time is clamped to at least 1 ms, so an expired deadline gives a short
        // wait instead of 0.
        if (!generate.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1))) || generate.exitCode() != 0)
            return fail(QStringLiteral("syncthing generate: ") + QString::fromLocal8Bit(generate.readAll()));
        // The configuration is rewritten before serve ever runs, so the instance never starts with
        // discovery, relays or NAT on.
        if (!writeConfiguration()) return false;

        process_.setProcessEnvironment(environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(executable(), {QStringLiteral("serve"), QStringLiteral("--home=") + home_, QStringLiteral("--no-browser"),
                                      QStringLiteral("--no-restart"), QStringLiteral("--no-upgrade"),
                                      QStringLiteral("--gui-address=http://127.0.0.1:%1").arg(guiPort_),
                                      QStringLiteral("--gui-apikey=") + apiKey_});
        // This 10 s limit is separate from the caller's deadline.
        if (!process_.waitForStarted(10000)) return fail(QStringLiteral("syncthing did not start"));
        // Its own word that the API is up.
        while (!log_.contains("API listening on")) {
            // Also stops when the process has exited, which would otherwise loop until the
            // deadline.
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return fail(QStringLiteral("the API did not come up:\n") + QString::fromLocal8Bit(log_));
            // Waits at most 1 s per round, so the deadline and the process state are checked again
            // regularly.
            if (process_.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)))) log_ += process_.readAll();
        }
        const Reply status = call("GET", QStringLiteral("/rest/system/status"));
        if (status.status != 200) return fail(QStringLiteral("no status: ") + QString::fromUtf8(status.raw));
        // A missing myID gives an empty ID, and start returns false.
        deviceId_ = QString::fromStdString(status.body.value("myID", ""));
        return !deviceId_.isEmpty();
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        // terminate asks the process to end; kill follows only if it has not finished within 10 s.
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString listenAddress() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(listenPort_); }
    // Not const, because it first drains pending output into log_ so that failure messages show
    // everything written so far.
    QByteArray log() {
        if (process_.state() == QProcess::Running) log_ += process_.readAll();
        return log_;
    }

    // One REST call, answered within timeoutMs.
    Reply call(const QByteArray &verb, const QString &path, const nlohmann::json &body = nullptr, int timeoutMs = 15000) {
        // The unique_ptr deletes the reply when call returns, after answer has copied what it
        // needs.
        std::unique_ptr<QNetworkReply> reply(send(verb, path, body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The timer ends the loop when no answer comes; answer then aborts the unfinished reply
        // and returns status 0.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // A reply that has already finished has already emitted finished, so exec would wait for
        // nothing until the timeout.
        if (!reply->isFinished()) loop.exec();
        return answer(*reply);
    }

    // A long poll for the next events (answered when something happens, or after timeoutS).
    QNetworkReply *pollEvents(int timeoutS) {
        // The caller owns the returned reply and hands it to takeEvents when it finishes; timeoutS
        // is how long syncthing may hold the request before answering.
        return send("GET", QStringLiteral("/rest/events?since=%1&timeout=%2").arg(lastEvent_).arg(timeoutS), nullptr);
    }
    // Takes note of the events a finished poll brought.
    void takeEvents(QNetworkReply &reply) {
        // An unfinished reply is aborted by answer and gives a body that is not an array, so no
        // events are taken.
        const Reply r = answer(reply);
        // std::max keeps the cursor from moving backwards, whatever the order of the events in the
        // array.
        if (r.body.is_array())
            for (const auto &event : r.body) lastEvent_ = std::max<qint64>(lastEvent_, event.value("id", qint64(0)));
    }

private:
    // Always false, so that callers can write `return fail(...)`.
    bool fail(const QString &why) {
        why_ = why;
        return false;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME is set to the instance's home, so anything syncthing derives from HOME stays inside
        // the test folder.
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
        return env;
    }

    // The generated configuration with everything that would reach outside this machine off,
    // before the instance first runs.
    bool writeConfiguration() {
        QFile file(home_ + QStringLiteral("/config.xml"));
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("no config.xml"));
        QString xml = QString::fromUtf8(file.readAll());
        file.close();
        auto set = [&](const QString &element, const QString &value) {
            // Matches only elements with no attributes and text only, and replace rewrites every
            // match, so each listenAddress element gets the new address.
            const QRegularExpression re(QStringLiteral("<%1>[^<]*</%1>").arg(element));
            // A missing element returns false, which fails ok for the required settings.
            if (!xml.contains(re)) return false;
            xml.replace(re, QStringLiteral("<%1>%2</%1>").arg(element, value));
            return true;
        };
        // && stops at the first missing element; the file is then left unwritten, and the failure
        // message carries the XML.
        bool ok = set(QStringLiteral("globalAnnounceEnabled"), QStringLiteral("false")) &&
                  set(QStringLiteral("localAnnounceEnabled"), QStringLiteral("false")) &&
                  set(QStringLiteral("relaysEnabled"), QStringLiteral("false")) &&
                  set(QStringLiteral("natEnabled"), QStringLiteral("false")) &&
                  set(QStringLiteral("urAccepted"), QStringLiteral("-1")) &&
                  set(QStringLiteral("startBrowser"), QStringLiteral("false")) &&
                  set(QStringLiteral("listenAddress"), listenAddress());
        // Present in some versions only.
        set(QStringLiteral("crashReportingEnabled"), QStringLiteral("false"));
        set(QStringLiteral("autoUpgradeIntervalH"), QStringLiteral("0"));
        set(QStringLiteral("reconnectionIntervalS"), QStringLiteral("1"));
        if (!ok) return fail(QStringLiteral("config.xml is not as expected:\n") + xml);
        // Truncate, so that a shorter text leaves no tail of the old file behind.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(QStringLiteral("config.xml not writable"));
        file.write(xml.toUtf8());
        return true;
    }

    QNetworkReply *send(const QByteArray &verb, const QString &path, const nlohmann::json &body) {
        // path may carry a query string (events, scan), which QUrl parses from the joined text.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(guiPort_).arg(path)));
        request.setRawHeader("X-API-Key", apiKey_.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // A null body, the default, sends no data; any other JSON is sent as its dump.
        const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        // sendCustomRequest takes any verb, which PUT and PATCH need here.
        return net_.sendCustomRequest(request, verb, data);
    }

    static Reply answer(QNetworkReply &reply) {
        Reply r;
        // An unfinished reply is aborted and gives status 0, with an empty body and raw.
        if (!reply.isFinished()) {
            reply.abort();
            return r;
        }
        // A missing status attribute converts to 0, for example when the connection was refused.
        r.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.raw = reply.readAll();
        // The sentinel pointers and `false` select non-throwing parsing.
        r.body = nlohmann::json::parse(r.raw.constData(), r.raw.constData() + r.raw.size(), nullptr, false);
        return r;
    }

    QString home_;
    QProcess process_;
    QNetworkAccessManager net_;
    quint16 guiPort_ = 0, listenPort_ = 0;
    QString apiKey_, deviceId_, why_;
    QByteArray log_;
    // 0 makes the first poll ask for every event since the instance started.
    qint64 lastEvent_ = 0;
};

// Waits until `done` holds, between checks waiting on the instances' own events (a long poll of
// each, ended by the first that answers). False when the deadline passes first.
template <class Done>
bool waitUntil(Done done, const std::vector<Instance *> &instances, const QDeadlineTimer &deadline) {
    // done is checked before any poll, so a condition that already holds returns true at once.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        // Each reply is deleted at the end of its round by its unique_ptr.
        std::vector<std::unique_ptr<QNetworkReply>> polls;
        for (Instance *instance : instances) {
            // Each poll may be held for 2 s, shorter than the 3 s timer below, so a quiet instance
            // still answers before the timer fires.
            polls.emplace_back(instance->pollEvents(2));
            QObject::connect(polls.back().get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        }
        // The timer caps the round at 3 s, or at the remaining time if that is less.
        QTimer::singleShot(int(std::min<qint64>(deadline.remainingTime(), 3000)), &loop, &QEventLoop::quit);
        // The first poll to finish quits the loop, and the others may still be pending.
        loop.exec();
        // polls were built in the same order as instances, so index i pairs each reply with its
        // instance.
        for (size_t i = 0; i < polls.size(); ++i)
            if (polls[i]->isFinished()) instances[i]->takeEvents(*polls[i]);
            else polls[i]->abort();
    }
    return true;
}

}  // namespace syncthing_test
