/*
 * Builds the UninstallServices a session runs on. standardUninstallServices gives the Trash steps
 * their own two-thread executor and then completes the rest. completedUninstallServices keeps
 * every member that is already set and fills each empty one with its default.
 */
#include "app/UninstallServices.h"

#include "apps/AppsHandledNotification.h"

namespace plenwick {

UninstallServices standardUninstallServices(std::shared_ptr<Executor> executor) {
    UninstallServices services;
    services.trashExecutor = std::make_shared<ThreadPoolExecutor>(2);
    return completedUninstallServices(std::move(services), std::move(executor));
}

UninstallServices completedUninstallServices(UninstallServices services, std::shared_ptr<Executor> executor) {
    // The given executor is used only when the caller set none.
    if (!services.executor) services.executor = std::move(executor);
    if (!services.registry) services.registry = std::make_shared<FolderAppRegistry>();
    if (!services.runningApps) services.runningApps = std::make_shared<ProcRunningApps>();
    if (!services.clock) services.clock = std::make_shared<TimerClock>();
    if (!services.trash) services.trash = systemTrashItems();
    if (!services.postAppsHandled)
        services.postAppsHandled = [](const std::vector<AppInfo>& apps) { postAppsHandled(apps); };
    return services;
}

} // namespace plenwick
