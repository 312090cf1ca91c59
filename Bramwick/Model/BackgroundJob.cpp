#include "Model/BackgroundJob.h"

#include <QThreadPool>

QThreadPool *backgroundPool() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;  // lives as long as the process: jobs are waited for, never cut off
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

void waitForBackgroundJobs() { backgroundPool()->waitForDone(); }
