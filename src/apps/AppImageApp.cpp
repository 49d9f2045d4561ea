/*
 * Turns an AppImage's own desktop entry into an AppInfo named after that entry's file, then adds
 * what addHomeEntriesRunning finds.
 */
#include "apps/AppImageApp.h"

#include "apps/AppImage.h"
#include "apps/AppEntryReading.h"

namespace plenwick {

std::optional<AppInfo> readAppImageApp(const std::string& path, std::stop_token stop) {
    const std::optional<AppImageContents> contents = readAppImage(path, stop);
    if (!contents || stop.stop_requested()) return std::nullopt;
    AppInfo app = appFromEntry(path, AppKind::appImage, withoutDesktopEntrySuffix(contents->fileName), contents->entry);
    app.managedBy = managerOfPath(app.url);
    addHomeEntriesRunning(app, locationsOf(app.url), false, stop);
    // A stop during that step drops the partly filled app instead of returning it.
    if (stop.stop_requested()) return std::nullopt;
    return app;
}

} // namespace plenwick
