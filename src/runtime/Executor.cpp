/*
 * Three ways to run posted jobs. Two own a QThreadPool: one waits for every job when it goes away,
 * the other waits only for a while. The third starts a detached thread for each job and falls back
 * to the shared global pool when no thread can be made.
 */
#include "runtime/Executor.h"

#include <QThreadPool>

#include <pthread.h>

#include <system_error>
#include <thread>

namespace plenwick {

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads) : pool_(new QThreadPool) {
    if (maxThreads > 0) pool_->setMaxThreadCount(maxThreads);
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
    // Waiting first means no job is still running when the pool is deleted.
    pool_->waitForDone();
    delete pool_;
}

void ThreadPoolExecutor::post(std::function<void()> job) { pool_->start(std::move(job)); }

void ThreadPoolExecutor::waitForDone() { pool_->waitForDone(); }

bool ThreadPoolExecutor::waitForDone(std::chrono::milliseconds patience) {
    // QThreadPool takes milliseconds as an int, and -1 waits with no limit.
    return pool_->waitForDone(static_cast<int>(patience.count()));
}

LeavingThreadPoolExecutor::LeavingThreadPoolExecutor(int maxThreads, int exitWaitMilliseconds)
    : pool_(new QThreadPool), exitWait_(exitWaitMilliseconds) {
    pool_->setMaxThreadCount(maxThreads);
}

LeavingThreadPoolExecutor::~LeavingThreadPoolExecutor() {
    if (pool_->waitForDone(exitWait_)) delete pool_;
}

void LeavingThreadPoolExecutor::post(std::function<void()> job) { pool_->start(std::move(job)); }

void OwnThreadExecutor::post(std::function<void()> job) {
    try {
        // The lambda copies `job`, so the original is still there to move into the pool if
        // starting the thread throws.
        std::thread([job, name = threadName_] {
            // Linux thread names hold 15 bytes plus the terminator, and a longer name makes the
            // call fail, so the name is cut.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            job();
        }).detach();
    } catch (const std::system_error&) {
        QThreadPool::globalInstance()->start(std::move(job));
    }
}

} // namespace plenwick
