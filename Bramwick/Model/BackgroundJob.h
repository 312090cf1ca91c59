#pragma once
// Work off the main thread owned by a screen: the work runs on the application's pool, and its
// result is handed to `done` on the owner's thread only while the owner lives (a screen closed
// mid-job simply never hears back). The application waits for every running job before it quits,
// so no job ever outlives the caches and files it uses.
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

class QThreadPool;

// The pool every background job runs on.
QThreadPool *backgroundPool();
// Waits until no job runs (called as the application quits; tests call it too).
void waitForBackgroundJobs();

// `work` must own what it reads (take copies, never the owner): it may still run after the owner
// is gone.
template <class Work, class Done> void runInBackground(QObject *owner, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(backgroundPool(), std::move(work)));
}
