/*
 * Carries out the controller's operations on the GUI thread: each public call opens an Operation
 * on `observed_`, so the fields it changes go out together in one `changed` signal. The status is
 * read at once from the service, while running copies are looked for on the executor and applied
 * when the answer returns. Two counters keep late answers from acting: `lookupGeneration_` lets
 * only the newest lookup set `isRunning`, and `startGeneration_` lets a launch's continuation or
 * timeout act only while no later start or stop has come. Watchers hold the controller through a
 * QPointer, so they do nothing once it is gone.
 */
#include "app/HelperController.h"

#include "platform/PlenwickBundle.h"
#include "runtime/BackgroundTask.h"
#include "services/HelperLocation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace plenwick {

HelperController::HelperController(std::unique_ptr<AutostartService> service, std::unique_ptr<HelperProcesses> processes,
                                   std::shared_ptr<Executor> executor, std::chrono::milliseconds startTimeout,
                                   QObject* parent)
    : QObject(parent), service_(std::move(service)), processes_(std::move(processes)), executor_(std::move(executor)),
      startTimeout_(startTimeout) {
    // The first status is stored without telling anyone: nobody can have read another.
    status_ = service_->status();
    refresh();
    // Kept in `startsAndEnds_`, so the watching lasts exactly as long as the controller.
    startsAndEnds_ = processes_->watchStartsAndEnds([self = QPointer<HelperController>(this)] {
        if (self) self->refresh();
    });
}

HelperController::~HelperController() = default;

HelperController& HelperController::shared() {
    // A QPointer becomes null when the application object deletes the controller, so a later call
    // makes a new one instead of returning a dangling reference.
    static QPointer<HelperController> controller;
    if (!controller) {
        const std::string executable = helperExecutablePath(plenwickBundlePath());
        controller = new HelperController(
            std::make_unique<AutostartLoginItem>(bundleIdentifier, "Plenwick Helper", executable),
            makeSystemHelperProcesses(std::make_shared<ProcRunningApps>(), executable), std::make_shared<LeavingThreadPoolExecutor>(1), std::chrono::seconds(3),
            QCoreApplication::instance());
    }
    return *controller;
}

std::string helperExecutablePath(const std::string& plenwickBundle) {
    return helperBundlePath(plenwickBundle) + "/Contents/MacOS/PlenwickHelper";
}

void HelperController::setLastError(std::optional<std::string> error) {
    Operation op(observed_);
    observed_.assign(lastError_, std::move(error), Field::lastError);
}

void HelperController::readStatus() { observed_.assign(status_, service_->status(), Field::status); }

void HelperController::setStarting(bool starting) {
    // Every change of `isStarting`, on or off, bumps the generation, so an earlier launch
    // continuation or timeout no longer matches and does nothing.
    ++startGeneration_;
    observed_.assign(isStarting_, starting, Field::isStarting);
}

void HelperController::refresh() {
    Operation op(observed_);
    readStatus();
    lookUpRunning();
}

void HelperController::lookUpRunning(std::function<void(const std::vector<RunningApp>&)> then) {
    // Captured by the answer: a lookup begun after this one moves the counter on, and this answer
    // then leaves `isRunning` alone.
    const std::uint64_t generation = ++lookupGeneration_;
    runInBackground(
        *executor_, this, [processes = processes_] { return processes->running(); },
        [this, generation, then = std::move(then)](std::vector<RunningApp> copies) {
            {
                Operation op(observed_);
                // A newer lookup's answer is the one that counts.
                if (generation == lookupGeneration_) observed_.assign(isRunning_, !copies.empty(), Field::isRunning);
                // Seeing a copy ends a start under way; `setStarting` also bumps the generation,
                // which cancels that start's pending timeout.
                if (!copies.empty() && isStarting_) setStarting(false);
            }
            // Done even for a stale answer, so every copy seen is watched; `refresh` runs when one
            // exits.
            processes_->watchExits(copies, [self = QPointer<HelperController>(this)] {
                if (self) self->refresh();
            });
            if (then) then(copies);
        },
        [](std::exception_ptr) {}); // the running state stays as last seen
}

void HelperController::setEnabled(bool enabled) {
    Operation op(observed_);
    try {
        if (enabled) {
            service_->registerItem();
            readStatus();
            // Only a service that reports the item as enabled after registering gets the helper
            // started; any other status leaves it unstarted.
            if (status_ == LoginItemStatus::enabled) launchHelper();
        } else {
            // Ending a start first makes its pending continuation and timeout see a newer
            // generation.
            setStarting(false);
            service_->unregisterItem();
            runInBackground(
                *executor_, this,
                [processes = processes_] {
                    // Listing copies reads the system, so the quit requests run on the executor;
                    // either outcome ends in a refresh.
                    for (const RunningApp& copy : processes->running()) processes->terminate(copy);
                    return true;
                },
                [this](bool) { refresh(); }, [this](std::exception_ptr) { refresh(); });
        }
        // Reached only when the service threw nothing, so an earlier error is cleared only on
        // success.
        setLastError(std::nullopt);
    } catch (const LoginItemError& error) {
        setLastError(error.errorDescription());
    }
    // Inside the outer Operation, so these changes go out in the same single signal as the rest.
    refresh();
}

void HelperController::launchHelper() {
    {
        // Its own scope, so `isStarting` is reported before the background lookup begins.
        Operation op(observed_);
        setStarting(true);
    }
    // Read after the bump: with the generation at 4, `setStarting(true)` makes it 5 and `start` is
    // 5.
    const std::uint64_t start = startGeneration_;
    lookUpRunning([this, start](const std::vector<RunningApp>& running) {
        Operation op(observed_);
        if (start != startGeneration_) return;
        // A copy already running or a missing program gives the start up at once.
        if (!running.empty() || !processes_->isInstalled()) {
            setStarting(false);
            return;
        }
        processes_->launch();
        refresh();
        // A copy that never shows is given up after a while: the row offers Start again.
        QTimer::singleShot(startTimeout_, this, [this, start = startGeneration_] {
            Operation op(observed_);
            if (start == startGeneration_) setStarting(false);
        });
    });
}

} // namespace plenwick
