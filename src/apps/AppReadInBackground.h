#pragma once
// Reading one app off the GUI thread (an AppImage's entry lies in its compressed
// image) and handing the outcome back to it. A reader that fails has read nothing.

#include "apps/AppInfo.h"
#include "runtime/Executor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

class QObject;

namespace plenwick {

// Reads an app of any kind (readApp, or a test's substitute).
using AppReader = std::function<std::optional<AppInfo>(const std::string& path, std::stop_token stop)>;
using AppReadDelivery = std::function<void(std::optional<AppInfo> app)>;

// Reads the app at `path` with `read` (readApp when empty) on `executor`, and hands
// the outcome to `deliver` on the GUI thread while `owner` lives. A read stopped
// before it begins reads nothing; so does a reader that throws.
void readAppInBackground(Executor& executor, QObject* owner, std::string path, std::stop_token stop,
                         AppReadDelivery deliver, AppReader read = {});

// Reads of which only the latest counts: each stops the read under way, and its
// outcome reaches `deliver` only when no newer read began and it wasn't stopped
// meanwhile. GUI thread.
class LatestAppRead {
public:
    LatestAppRead() = default;
    LatestAppRead(const LatestAppRead&) = delete;
    LatestAppRead& operator=(const LatestAppRead&) = delete;
    ~LatestAppRead() { stop_.request_stop(); }

    void start(Executor& executor, QObject* owner, std::string path, AppReadDelivery deliver, AppReader read = {});
    // Whether the latest read is under way.
    bool reading() const noexcept { return reading_; }

private:
    std::stop_source stop_;
    std::uint64_t request_ = 0;
    bool reading_ = false;
};

} // namespace plenwick
