/*
 * Builds the program's standard environment of executors, volume source and preferences, leaving
 * the uninstall and trash services unset.
 */
#include "app/AppEnvironment.h"

#include "base/ProcessorCount.h"

#include <algorithm>

namespace plenwick {

AppEnvironment AppEnvironment::standard() {
    AppEnvironment env;
    env.userInitiated = std::make_shared<ThreadPoolExecutor>();
    // A quarter of the processors, at least one: 8 gives 2, and 2 gives 0, raised to 1.
    env.utility = std::make_shared<ThreadPoolExecutor>(static_cast<int>(std::max(1u, availableProcessors() / 4)));
    env.scans = std::make_shared<OwnThreadExecutor>("PlenwickScanJob");
    env.volumeSource = std::make_shared<SystemVolumeSource>();
    env.preferences = std::make_shared<SettingsPreferences>();
    return env;
}

} // namespace plenwick
