#pragma once
// Which service manager a unit belongs to.

namespace plenwick {

// The system's manager, or the user's own (systemctl --user).
enum class ServiceScope { system, user };

} // namespace plenwick
