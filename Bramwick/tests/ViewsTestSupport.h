#pragma once
// Shared pieces of the screen tests: one QApplication on the offscreen platform with a private
// home (settings, data folders and the trash live in it), and waiting helpers.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include "Views/Common/AppStyle.h"

namespace {

// A private home for the whole run: settings, data folders and the trash live in it.
inline const QString &testHome() {
    static const QString home = [] {
        char tmpl[] = "/tmp/bramwick-views-XXXXXX";
        const char *dir = mkdtemp(tmpl);
        return QString::fromLocal8Bit(dir ? dir : "/tmp");
    }();
    return home;
}

inline QApplication &app() {
    static int argc = 1;
    static char name[] = "views_test";
    static char *argv[] = {name, nullptr};
    static QApplication *a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QByteArray home = testHome().toLocal8Bit();
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_CACHE_HOME", home + "/cache");
        QStandardPaths::setTestModeEnabled(true);
        // Work inside the private home: nothing the run writes may land in the source tree.
        QDir().mkpath(QString::fromLocal8Bit(home + "/data"));
        QDir::setCurrent(testHome());
        auto *created = new QApplication(argc, argv);
        applyAppLook();
        return created;
    }();
    return *a;
}

// Lets pending timers, animations and deferred deletions run.
inline void settle(int ms = 400) {
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits until cond holds (the folder watcher reloads 0.3 s after the last event).
template <class F> bool waitFor(F cond, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs) return false;
        QTest::qWait(50);
    }
    settle(50);
    return true;
}

} // namespace
