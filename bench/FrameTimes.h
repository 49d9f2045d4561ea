#pragma once
// The frames of a benchmark as a user sees them: each frame's time, the typical
// (median) and the slowest. A sequence of frames played several times keeps, for
// each frame, its best run, so that another program's burst on a shared machine
// does not count while the frame's own work (the first frame of a transition
// building what the others reuse) does.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick::bench {

class FrameTimes {
public:
    void add(double ms) { frames_.push_back(ms); }
    // Keeps the faster of each frame in `run` and the one at its place here; a run
    // with more frames adds the rest.
    void keepBest(const FrameTimes& run) {
        for (std::size_t i = 0; i < run.frames_.size(); ++i) {
            if (i < frames_.size())
                frames_[i] = std::min(frames_[i], run.frames_[i]);
            else
                frames_.push_back(run.frames_[i]);
        }
    }
    void append(const FrameTimes& other) { frames_.insert(frames_.end(), other.frames_.begin(), other.frames_.end()); }

    bool empty() const noexcept { return frames_.empty(); }
    std::size_t size() const noexcept { return frames_.size(); }
    double median() const {
        if (frames_.empty()) return 0;
        std::vector<double> sorted = frames_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double max() const { return frames_.empty() ? 0 : *std::max_element(frames_.begin(), frames_.end()); }

    // "NAME_ms=median NAME_max_ms=max".
    std::string keys(std::string_view name, int decimals = 2) const {
        char text[160];
        std::snprintf(text, sizeof text, "%.*s_ms=%.*f %.*s_max_ms=%.*f", static_cast<int>(name.size()), name.data(),
                      decimals, median(), static_cast<int>(name.size()), name.data(), decimals, max());
        return text;
    }

private:
    std::vector<double> frames_;
};

// Milliseconds `work` takes.
template <class Work>
double frameMs(Work&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds of processor time the calling thread has used.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest the GUI thread goes without turning its event loop while it runs: a
// timer that fires at every turn measures the gaps between them, in wall time, or
// with `cpu` in the thread's own processor time (what it spent, not what it waited).
class LongestTurn {
public:
    explicit LongestTurn(bool cpu = false) : cpu_(cpu) {
        turns_.setInterval(0);
        QObject::connect(&turns_, &QTimer::timeout, [this] {
            const double now = nowMs();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        sinceStart_.start();
        last_ = nowMs();
        turns_.start();
    }
    // The longest gap, in milliseconds, once stopped.
    double stop() {
        turns_.stop();
        return longest_;
    }

private:
    double nowMs() const { return cpu_ ? threadCpuMs() : static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6; }

    bool cpu_;
    QTimer turns_;
    QElapsedTimer sinceStart_;
    double last_ = 0, longest_ = 0;
};

} // namespace plenwick::bench
