/*
 * Fills each part of a TrashServices that is left unset with the system's own: the platform Trash
 * move for one item, the batch move, the app reader and the notice to the helper. Parts already
 * set are kept as given.
 */
#include "app/TrashServices.h"

#include "apps/AppKinds.h"
#include "platform/Trash.h"
#include "apps/AppsHandledNotification.h"

namespace plenwick {

TrashServices completedTrashServices(TrashServices services) {
    if (!services.trashItem)
        services.trashItem = [](const std::string& path) -> std::optional<std::string> { return moveToTrash(path); };
    if (!services.trashItems)
        services.trashItems = systemTrashItems();
    if (!services.readApp)
        services.readApp = [](const std::string& path, std::stop_token stop) { return readApp(path, stop); };
    if (!services.postAppsHandled)
        services.postAppsHandled = [](const std::vector<AppInfo>& apps) { plenwick::postAppsHandled(apps); };
    return services;
}

} // namespace plenwick
