#pragma once
// Where background work runs. The program uses two thread pools (user-initiated and
// utility work) and, for scans and folder rescans, a thread of its own for each
// (OwnThreadExecutor); tests substitute an executor that runs jobs when and in the order
// the test chooses.

#include <chrono>
#include <functional>
#include <string>

class QThreadPool;

namespace plenwick {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs `job` some time later, on some thread. The job never touches the state.
    virtual void post(std::function<void()> job) = 0;
    // Waits at most `patience` for the jobs under way to end; whether none is left.
    // An executor that keeps no job of its own has none to wait for.
    virtual bool waitForDone(std::chrono::milliseconds /*patience*/) { return true; }
};

// Runs jobs on a QThreadPool it owns.
class ThreadPoolExecutor final : public Executor {
public:
    // `maxThreads` 0 or less: one per processor.
    explicit ThreadPoolExecutor(int maxThreads = 0);
    ~ThreadPoolExecutor() override;
    void post(std::function<void()> job) override;
    // Blocks until every posted job has finished (for orderly shutdown).
    void waitForDone();
    bool waitForDone(std::chrono::milliseconds patience) override;

private:
    QThreadPool* pool_;
};

// Runs jobs on a QThreadPool it owns whose going away waits at most `exitWait` for
// the jobs under way: a job stuck on a dead mount is left to its thread rather than
// holding the program's exit up (its pool is then never freed).
class LeavingThreadPoolExecutor final : public Executor {
public:
    LeavingThreadPoolExecutor(int maxThreads, int exitWaitMilliseconds = 2000);
    ~LeavingThreadPoolExecutor() override;
    void post(std::function<void()> job) override;

private:
    QThreadPool* pool_;
    int exitWait_;
};

// Runs each job on a thread of its own that nobody waits for: a job blocked in the
// kernel (on a mount that stopped answering) holds up no other job and no exit. For
// work that sees a mount before anything else does, such as a scan's first steps.
// Where the system gives no more threads, a job waits for the process's shared pool.
class OwnThreadExecutor final : public Executor {
public:
    // The threads' name (at most 15 bytes are kept).
    explicit OwnThreadExecutor(std::string threadName) : threadName_(std::move(threadName)) {}
    void post(std::function<void()> job) override;

private:
    std::string threadName_;
};

// The two priorities of background work.
struct Executors {
    Executor& userInitiated;
    Executor& utility;
};

} // namespace plenwick
