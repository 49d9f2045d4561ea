/*
 * Runs the asked-for query for a path on a detached thread and waits at most the patience for its
 * answer. The ask function, mutex, condition variable and map of outstanding questions sit in one
 * shared block that both the probe and every thread hold. So a thread that outlives its caller, or
 * the probe itself, still has somewhere to write. Each thread stores its answer, removes its path
 * from the map and wakes all waiters. While a path stays in the map, new calls for it return none
 * without starting a thread.
 */
#include "scanner/SpaceProbe.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace plenwick {

struct SpaceProbe::Shared {
    struct Question {
        bool answered = false;
        std::optional<VolumeSpace> answer;
    };
    Ask ask;
    std::mutex mutex;
    std::condition_variable answered;
    std::unordered_map<std::string, std::shared_ptr<Question>> out; // by path
};

SpaceProbe::SpaceProbe(Ask ask, std::chrono::milliseconds patience)
    : shared_(std::make_shared<Shared>()), patience_(patience) {
    shared_->ask = std::move(ask);
}

std::optional<VolumeSpace> SpaceProbe::operator()(const std::string& path) const {
    auto question = std::make_shared<Shared::Question>();
    {
        std::lock_guard lock(shared_->mutex);
        // try_emplace fails when this path already has a question out, so no second thread is
        // started for it.
        if (!shared_->out.try_emplace(path, question).second) return std::nullopt;
    }
    try {
        // The thread keeps what it needs alive, so the probe may go while it waits.
        std::thread([shared = shared_, question, path] {
            std::optional<VolumeSpace> answer;
            // Any exception from ask becomes an empty answer, so the entry below is still erased.
            try {
                answer = shared->ask(path);
            } catch (...) {
            }
            std::lock_guard lock(shared->mutex);
            question->answer = answer;
            question->answered = true;
            // Duplicates are refused on entry, so the entry under this path is this thread's own.
            shared->out.erase(path);
            shared->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(shared_->mutex);
        shared_->out.erase(path);
        return std::nullopt;
    }
    std::unique_lock lock(shared_->mutex);
    // The predicate guards against spurious wakes and against notify_all calls made for other
    // paths.
    shared_->answered.wait_for(lock, patience_, [&] { return question->answered; });
    // On timeout the thread keeps running; its late answer lands in a question nobody reads.
    return question->answered ? question->answer : std::nullopt;
}

std::size_t SpaceProbe::outstanding() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->out.size();
}

} // namespace plenwick
