#include "startup/OwningApp.h"

#include "apps/AppKinds.h"
#include "apps/AppInfo.h"

namespace plenwick {

std::optional<OwningApp> appOwningProgram(const std::string& program, std::stop_token stop) {
    const std::optional<std::string> app = appContaining(program, stop);
    if (!app) return std::nullopt;
    const std::optional<AppInfo> info = readApp(*app, stop);
    if (!info) return std::nullopt;
    return OwningApp{*app, info->name, info->iconNames.empty() ? std::string() : info->iconNames.front()};
}

} // namespace plenwick
