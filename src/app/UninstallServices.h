#pragma once
// The services an uninstall session uses in the programs: its search on the given
// executor, the application folders, /proc, timers, the Trash and the session bus.

#include "runtime/Executor.h"
#include "uninstaller/UninstallSession.h"

#include <memory>

namespace plenwick {

// The helper's: the Trash steps run on two threads of their own, which a password
// prompt may hold while the searches and app reads go on on `executor`.
UninstallServices standardUninstallServices(std::shared_ptr<Executor> executor);
// `services` with every part that is not set taken from the standard ones.
UninstallServices completedUninstallServices(UninstallServices services, std::shared_ptr<Executor> executor);

} // namespace plenwick
