/*
 * Runs an app read on an executor and hands the outcome back through runInBackground, where a
 * thrown read delivers nothing. LatestAppRead wraps this with a stop source and a request counter,
 * so only the newest read's outcome is delivered.
 */
#include "apps/AppReadInBackground.h"

#include "apps/AppKinds.h"
#include "runtime/BackgroundTask.h"

#include <utility>

namespace plenwick {

void readAppInBackground(Executor& executor, QObject* owner, std::string path, std::stop_token stop,
                         AppReadDelivery deliver, AppReader read) {
    if (!read) read = [](const std::string& app, std::stop_token appStop) { return readApp(app, appStop); };
    runInBackground(
        executor, owner,
        [read = std::move(read), path = std::move(path), stop]() -> std::optional<AppInfo> {
            // Checked on the worker, so a read stopped while it waited in the queue never calls
            // the reader.
            if (stop.stop_requested()) return std::nullopt;
            return read(path, stop);
        },
        [deliver](std::optional<AppInfo> app) { deliver(std::move(app)); },
        [deliver](std::exception_ptr) { deliver(std::nullopt); });
}

void LatestAppRead::start(Executor& executor, QObject* owner, std::string path, AppReadDelivery deliver,
                          AppReader read) {
    // The old source is stopped and then replaced, since a stop_source that has been stopped stays
    // stopped.
    stop_.request_stop();
    stop_ = std::stop_source();
    const std::uint64_t request = ++request_;
    reading_ = true;
    const std::stop_token stop = stop_.get_token();
    readAppInBackground(
        executor, owner, std::move(path), stop,
        [this, request, stop, deliver = std::move(deliver)](std::optional<AppInfo> app) {
            // A stale callback returns without clearing reading_, which now belongs to the newer
            // read.
            if (request != request_ || stop.stop_requested()) return;
            reading_ = false;
            deliver(std::move(app));
        },
        std::move(read));
}

} // namespace plenwick
