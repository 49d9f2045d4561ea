#include "app/TrashServices.h"

#include "apps/ReadApp.h"
#include "platform/Trash.h"
#include "apps/AppsHandledNotification.h"

namespace plenwick {

TrashServices completedTrashServices(TrashServices services) {
    if (!services.trashItem)
        services.trashItem = [](const std::string& path) -> std::optional<std::string> { return moveToTrash(path); };
    if (!services.trashItems)
        services.trashItems = systemTrashItems();
    if (!services.readBundle)
        services.readBundle = [](const std::string& path, std::stop_token stop) { return readApp(path, stop); };
    if (!services.postAppsHandled)
        services.postAppsHandled = [](const std::vector<AppInfo>& apps) { plenwick::postAppsHandled(apps); };
    return services;
}

} // namespace plenwick
