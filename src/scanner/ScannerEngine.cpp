/*
 * Runs a multi-threaded folder scan. start queues the root and launches detached workers that take
 * folders or runs of a parent's children from a shared LIFO queue. Kept-open folder descriptors
 * called anchors are shared, reference-counted, and capped by a budget derived from the process's
 * free descriptors. Each folder carries a pending count: retire decrements it and walks up through
 * parents that reach zero, and finishing the root closes the queue and resumes the completion.
 * finishWith resumes the completion exactly once, whether the scan ends by root retirement, cancel
 * or fail. Workers add their counts to shared atomic tallies, and progress reports are throttled
 * to one per interval.
 */
#include "scanner/ScannerEngine.h"

#include "base/Cancellation.h"
#include "base/ProcessorCount.h"
#include "base/SaturatingSize.h"
#include "scanner/ScannerClock.h"
#include "scanner/ScannerWorker.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace plenwick {

std::function<void(const std::string&)>& ScannerEngine::folderHookForTesting() {
    // Function-local static, so one hook serves the whole process.
    static std::function<void(const std::string&)> hook;
    return hook;
}

namespace {

// Descriptors the process may still open under its limit, or -1 when unknown.
long freeDescriptors() {
    rlimit limit{};
    // An unlimited or unreadable limit gives -1, and anchorBudget turns that into zero anchors.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    long open = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return -1;
    while (const dirent* e = ::readdir(fds)) open += e->d_name[0] != '.';
    ::closedir(fds);
    // Example: a limit of 1024 with 11 entries listed (one of them this listing's own descriptor)
    // gives 1024 − 10 = 1014.
    return static_cast<long>(limit.rlim_cur) - (open - 1); // less the listing's own
}

std::string resolvedPath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    // Falls back to the path as given when it cannot be resolved.
    if (!resolved) return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

} // namespace

int ScannerEngine::resolveWorkerCount(int requested, int processors) noexcept {
    // Requests are capped at 64. Without one, 1 or 2 processors still get 2 workers, and more get
    // up to 12, so 8 gives 8 and 32 gives 12.
    if (requested >= 1) return std::min(requested, 64);
    return processors < 3 ? 2 : std::min(processors, 12);
}

int ScannerEngine::anchorBudget(long free, int workers) noexcept {
    // Each worker may hold one descriptor per inline level, and one more it opens.
    const long budget = free / 2 - static_cast<long>(workers) * (inlineDepthLimit + 2);
    // The budget is half the free descriptors less each worker's reserve, clamped to
    // 0..anchorLimit. An unknown -1 gives -1/2 = 0 less the reserve, which clamps to 0.
    return static_cast<int>(std::clamp<long>(budget, 0, anchorLimit));
}

ScannerEngine::ScannerEngine(ScannerDirectory* root, ScanOptions options, int requestedWorkers,
                             ScannerVolumePolicy policy, ScanProgressCallback progress)
    : root_(root), options_(options), policy_(std::move(policy)),
      workerCount_(resolveWorkerCount(requestedWorkers, requestedWorkers >= 1 ? 1 : static_cast<int>(availableProcessors()))),
      progress_(std::move(progress)) {}

ScannerEngine::~ScannerEngine() {
    // No worker is left (each holds a share of the engine): whatever was not
    // finalised (a cancelled scan) is still reachable from the root.
    ScannerDirectory::destroyTree(root_);
    // Only the duplicate made by useRootFolder is owned here.
    if (rootFolder_ >= 0) ::close(rootFolder_);
}

void ScannerEngine::useRootFolder(int fd) noexcept {
    if (fd < 0) return;
    rootFolder_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); // -1 when it can't: the path is used
}

// Returns true if every worker ended within the patience, false on timeout.
bool ScannerEngine::awaitWorkers(std::chrono::milliseconds patience) {
    Workers& w = *workers_;
    std::unique_lock guard(w.lock);
    return w.ended.wait_for(guard, patience, [&w] { return w.running == 0; });
}

void ScannerEngine::awaitWorkers() {
    Workers& w = *workers_;
    std::unique_lock guard(w.lock);
    w.ended.wait(guard, [&w] { return w.running == 0; });
}

// The continuation is stored under the same lock that reads the flag, so a cancel racing this call
// either finds the continuation or is seen here.
void ScannerEngine::start(std::shared_ptr<ScanCompletion> completion) {
    bool wasCancelled;
    {
        std::lock_guard guard(completionLock_);
        continuation_ = std::move(completion);
        wasCancelled = cancelled_.load();
    }
    if (wasCancelled) {
        finishWith(nullptr, std::make_exception_ptr(CancellationError()));
        return;
    }
    // Starting the clock now delays the first report by one interval.
    lastReport_.store(monotonicRawNanoseconds());
    resolvedRoot_ = resolvedPath(root_->cName());
    anchorBudget_ = anchorBudget(freeDescriptors(), workerCount_);
    // The root is queued before any worker exists, so the first worker to take work finds it.
    put(root_);
    int started = 0;
    for (int i = 0; i < workerCount_; ++i) {
        {
            std::lock_guard guard(workers_->lock);
            // running counts a worker before its thread exists, so awaitWorkers cannot see zero
            // while threads are still being started.
            ++workers_->running;
        }
        try {
            // Never joined: the thread's share keeps the engine alive until it ends.
            std::thread([self = shared_from_this(), workers = workers_, i]() mutable {
                self->runWorker(i);
                // The engine share is dropped before running is lowered. workers is captured
                // separately so the counter and condition outlive the engine.
                self.reset();
                {
                    std::lock_guard guard(workers->lock);
                    --workers->running;
                }
                workers->ended.notify_all();
            }).detach();
            ++started;
        } catch (const std::system_error&) {
            std::lock_guard guard(workers_->lock);
            --workers_->running;
            break; // the system gives no more threads: go on with those running
        }
    }
    if (started == 0) {
        // Nobody would ever take the root: end now instead of waiting forever.
        closeQueue();
        finishWith(nullptr,
                   std::make_exception_ptr(ScanError(ScanError::Kind::unreadable, std::string(root_->name()))));
    }
}

void ScannerEngine::runWorker(int index) {
    // Thread names are limited to 15 visible bytes. The 13-byte prefix plus an index of at most 63
    // (there are at most 64 workers) fits.
    const std::string threadName = "PlenwickScan." + std::to_string(index); // at most 15 bytes
    pthread_setname_np(pthread_self(), threadName.c_str());
    try {
        ScannerWorker worker(*this);
        worker.run();
    } catch (...) {
        // Any exception from a worker fails the whole scan.
        fail(std::current_exception());
    }
}

void ScannerEngine::keepHardLinks(std::vector<ScannedHardLink>&& links) {
    if (links.empty()) return;
    // Kept as they come: workers that end together do not wait on each other's copying.
    std::lock_guard guard(recordLock_);
    recordedLinks_.push_back(std::move(links));
}

// Example: parts of 5, 100 and 3 links move the 100 out whole, reserve 108, then append the other
// 8.
std::vector<ScannedHardLink> ScannerEngine::takeHardLinks() {
    std::vector<std::vector<ScannedHardLink>> parts;
    {
        std::lock_guard guard(recordLock_);
        parts = std::move(recordedLinks_);
        recordedLinks_.clear();
    }
    if (parts.empty()) return {};
    // Into the largest part, so that the most are not moved.
    std::size_t total = 0;
    auto largest = parts.begin();
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        total += it->size();
        if (it->size() > largest->size()) largest = it;
    }
    std::vector<ScannedHardLink> links = std::move(*largest);
    links.reserve(total);
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (it != largest)
            links.insert(links.end(), std::make_move_iterator(it->begin()), std::make_move_iterator(it->end()));
    return links;
}

void ScannerEngine::cancel() {
    cancelled_.store(true);
    {
        // A report under way ends first; those after see the flag.
        std::lock_guard guard(reportLock_);
    }
    closeQueue();
    finishWith(nullptr, std::make_exception_ptr(CancellationError()));
}

// Like cancel, but does not wait for a report under way and passes on the worker's error.
void ScannerEngine::fail(std::exception_ptr error) {
    cancelled_.store(true);
    closeQueue();
    finishWith(nullptr, std::move(error));
}

// Only the first call that finds a continuation resumes it; later calls do nothing. The resume
// runs outside the lock.
void ScannerEngine::finishWith(NodeRef node, std::exception_ptr error) {
    std::shared_ptr<ScanCompletion> taken;
    {
        std::lock_guard guard(completionLock_);
        if (!isFinished_ && continuation_) {
            taken = std::move(continuation_);
            isFinished_ = true;
        }
    }
    if (!taken) return;
    if (error) taken->resume(std::move(error));
    else taken->resume(std::move(node));
}

// A single folder becomes a run with a count of 1.
void ScannerEngine::put(ScannerDirectory* directory) {
    {
        std::lock_guard guard(queueLock_);
        if (queueClosed_) return; // stays reachable from the root and is freed with it
        queue_.push_back({nullptr, directory, 0, 1, false});
        // queuedCount_ is written only under queueLock_, so a load then store cannot lose an
        // update.
        queuedCount_.store(queuedCount_.load() + 1);
    }
    queueCondition_.notify_one();
}

// Queues children begin..end of parent. With claim, one anchor use per child is added before
// publishing, so the parent's descriptor stays open until each child releases it.
void ScannerEngine::putRun(ScannerDirectory* parent, std::uint32_t begin, std::uint32_t end, bool claim) {
    if (begin >= end) return;
    const auto count = static_cast<std::int32_t>(end - begin);
    if (claim) parent->anchorUsers.fetch_add(count, std::memory_order_relaxed); // the lister holds one
    bool closed;
    {
        std::lock_guard guard(queueLock_);
        closed = queueClosed_;
        if (!closed) {
            queue_.push_back({parent, nullptr, begin, end, claim});
            queuedCount_.store(queuedCount_.load() + count);
        }
    }
    if (closed) {
        // The queue closed meanwhile, so the uses just added are given back.
        if (claim) releaseAnchor(parent, count);
        return;
    }
    // One new item wakes one worker; a longer run wakes them all so they can split it.
    if (count == 1) queueCondition_.notify_one();
    else queueCondition_.notify_all();
}

// Takes from the back of the queue, so the newest work goes first. A run is split into pieces of
// left / (2 × workers), clamped to 1..queueBatchLimit: 100 children with 4 workers give 12 when
// the limit allows.
bool ScannerEngine::take(Batch& batch) {
    batch.single = nullptr;
    batch.parent = nullptr;
    batch.begin = batch.end = 0;
    batch.claimed = false;
    batch.claims = 0;
    batch.share = nullptr;
    std::unique_lock guard(queueLock_);
    // Wakes on closing, on queued work, or on a listing share worth helping with.
    queueCondition_.wait(guard, [this] { return queueClosed_ || !queue_.empty() || hasShare(); });
    if (queueClosed_) return false;
    // With no queued work, the worker helps with the newest share. helpers is raised under the
    // lock, so the lister's awaitHelpers sees it.
    if (queue_.empty()) {
        batch.share = shares_.back();
        ++batch.share->helpers;
        return true;
    }
    Run& run = queue_.back();
    int taken = 1;
    if (run.single) {
        batch.single = run.single;
        queue_.pop_back();
    } else {
        const std::uint32_t left = run.end - run.begin;
        const std::uint32_t count =
            std::clamp<std::uint32_t>(left / (2 * static_cast<std::uint32_t>(workerCount_)), 1, queueBatchLimit);
        batch.parent = run.parent;
        batch.claimed = run.claimed;
        if (run.claimed) {
            batch.claims = count;
            // The claims are let go of after the batch's folders may have finished:
            // a piece of the parent keeps it alive until then.
            run.parent->pending.fetch_add(1);
        }
        // The batch takes the tail of the run, and the run shrinks from its end.
        batch.begin = run.end - count;
        batch.end = run.end;
        taken = static_cast<int>(count);
        run.end -= count;
        if (run.end == run.begin) queue_.pop_back();
    }
    queuedCount_.store(queuedCount_.load() - taken);
    return true;
}

// Called with queueLock_ held, from take's wait predicate; it prunes shares that are already
// taken.
bool ScannerEngine::hasShare() {
    std::erase_if(shares_, [](const ScannerListingShare* s) { return s->isTaken(); });
    return !shares_.empty();
}

void ScannerEngine::offer(ScannerListingShare* share) {
    {
        std::lock_guard guard(queueLock_);
        if (queueClosed_) return;
        shares_.push_back(share);
    }
    // Wakes every idle worker so any of them may help.
    queueCondition_.notify_all();
}

void ScannerEngine::withdraw(ScannerListingShare* share) {
    std::lock_guard guard(queueLock_);
    std::erase(shares_, share);
}

// Waits under queueLock_, the same lock leave uses to lower helpers.
void ScannerEngine::awaitHelpers(ScannerListingShare* share) {
    std::unique_lock guard(queueLock_);
    helpersLeft_.wait(guard, [share] { return share->helpers == 0; });
}

void ScannerEngine::leave(ScannerListingShare* share) {
    std::lock_guard guard(queueLock_);
    // Notified under the lock: once the lister sees none left, the share may go.
    if (--share->helpers == 0) helpersLeft_.notify_all();
}

void ScannerEngine::closeQueue() {
    {
        std::lock_guard guard(queueLock_);
        queueClosed_ = true;
        queue_.clear(); // claims left are closed with the folder states
        shares_.clear(); // their listers withdraw them
        queuedCount_.store(0);
    }
    queueCondition_.notify_all();
}

bool ScannerEngine::anchor(ScannerDirectory* d, int fd) {
    // Once descriptors ran short, no new anchors are made for the rest of the scan.
    if (descriptorsShort_.load(std::memory_order_relaxed)) return false;
    // Reserves a slot first and gives it back if the budget was already reached, so concurrent
    // callers never exceed it.
    if (anchorsOpen_.fetch_add(1, std::memory_order_relaxed) >= anchorBudget_) {
        anchorsOpen_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    d->anchorFd = fd;
    // The single use belongs to the lister of d.
    d->anchorUsers.store(1, std::memory_order_release);
    return true;
}

void ScannerEngine::anchorRoot(ScannerDirectory* root, int fd) {
    // The root's anchor is not counted against anchorBudget_.
    root->anchorFd = fd;
    root->anchorUsers.store(2, std::memory_order_release); // its lister's use and the scan's own
    descriptors_.pinned();
    rootAnchored_.store(true);
}

void ScannerEngine::releaseAnchor(ScannerDirectory* d, std::int32_t count) {
    // fetch_sub returns the earlier value, so only the call that brings the count to zero closes
    // the descriptor. For example, 3 uses released by a count of 3 closes it.
    if (d->anchorUsers.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    ::close(d->anchorFd);
    if (d == root_) {
        descriptors_.unpinned();
    } else {
        anchorsOpen_.fetch_sub(1, std::memory_order_relaxed);
        descriptors_.closed();
    }
}

bool ScannerEngine::releaseRootAnchor() {
    // The exchange makes sure the scan's own use of the root is released only once.
    if (!rootAnchored_.exchange(false)) return false;
    releaseAnchor(root_);
    return true;
}

void ScannerEngine::noteDescriptorShortage() {
    descriptorsShort_.store(true, std::memory_order_relaxed);
    // Anchors that only wait for queued folders would hold descriptors the workers
    // now need: the queued folders will be opened from an ancestor instead.
    std::vector<std::pair<ScannerDirectory*, std::int32_t>> claims;
    {
        std::lock_guard guard(queueLock_);
        for (Run& run : queue_) {
            if (!run.claimed) continue;
            claims.emplace_back(run.parent, static_cast<std::int32_t>(run.end - run.begin));
            run.claimed = false;
            run.parent->pending.fetch_add(1); // alive until its claims are let go of
        }
    }
    // Released and finished outside queueLock_, since finishing can close the queue, which takes
    // that lock.
    for (const auto& [parent, count] : claims) {
        releaseAnchor(parent, count);
        finish(parent);
    }
}

// Drops pieces from d's pending count with no deferred parent, so whatever is owed is discarded.
void ScannerEngine::finish(ScannerDirectory* d, std::int32_t pieces) {
    std::int32_t owed = 0;
    retire(d, pieces, nullptr, owed);
}

// Drops one piece. If retiring reaches deferred, that parent is not finished here; owed is raised
// instead, and the caller settles it.
void ScannerEngine::finish(ScannerDirectory* d, const ScannerDirectory* deferred, std::int32_t& owed) {
    retire(d, 1, deferred, owed);
}

void ScannerEngine::retire(ScannerDirectory* d, std::int32_t pieces, const ScannerDirectory* deferred,
                           std::int32_t& owed) {
    for (;;) {
        // Stops unless this call brought the pending count to zero. Each parent above loses one
        // piece.
        if (d->pending.fetch_sub(pieces) != pieces) return;
        pieces = 1;
        d->finalize(); // hands its node and totals to the parent
        ScannerDirectory* parent = d->parent;
        if (!parent) break;
        ScannerDirectory::finished(d);
        if (parent == deferred) {
            ++owed;
            return;
        }
        d = parent;
    }
    // The root is done: every folder anywhere is.
    closeQueue();
    // A root with no node produced is reported as unreadable.
    if (root_->node) {
        finishWith(std::move(root_->node), nullptr);
    } else {
        finishWith(nullptr,
                   std::make_exception_ptr(ScanError(ScanError::Kind::unreadable, std::string(root_->name()))));
    }
}

// Adds only nonzero counts to skip needless atomic operations, then clears the tally for reuse.
void ScannerEngine::addTally(ScannerTally& t) {
    if (t.files) filesScanned_.fetch_add(t.files);
    if (t.directories) directoriesScanned_.fetch_add(t.directories);
    if (t.bytes) addSaturating(bytesScanned_, t.bytes);
    if (t.errors) errorCount_.fetch_add(t.errors);
    t = ScannerTally{};
}

bool ScannerEngine::reportDue() const noexcept {
    if (!progress_) return false;
    const std::uint64_t now = monotonicRawNanoseconds();
    const std::uint64_t last = lastReport_.load(std::memory_order_relaxed);
    // now < last counts as due, so a clock that reads earlier than the stored time never stalls
    // reports.
    return now < last || now - last >= reportInterval;
}

bool ScannerEngine::flushTally(ScannerTally& t) {
    addTally(t);
    if (!progress_) return false;
    const std::uint64_t now = monotonicRawNanoseconds();
    std::uint64_t last = lastReport_.load();
    if (now < last || now - last < reportInterval) return false;
    // Only the thread whose compare-exchange wins reports in this interval. A true result tells
    // the caller to call report.
    if (!lastReport_.compare_exchange_strong(last, now)) return false;
    return !cancelled_.load();
}

void ScannerEngine::report(std::string_view currentPath) {
    ScanProgress p = totals();
    p.currentPath.assign(currentPath);
    std::lock_guard guard(reportLock_);
    // Holding reportLock_ lets cancel wait for a call already here; the flag is checked again
    // because cancel may have come after flushTally.
    if (!cancelled_.load()) progress_(p);
}

ScanProgress ScannerEngine::totals() const {
    // Each counter is read on its own, so the totals are not one consistent snapshot.
    ScanProgress p;
    p.filesScanned = filesScanned_.load();
    p.directoriesScanned = directoriesScanned_.load();
    p.bytesScanned = bytesScanned_.load();
    p.errorCount = errorCount_.load();
    return p;
}

} // namespace plenwick
