#include "startup/OwningApp.h"

#include "apps/AppBundleInfo.h"

namespace plenwick {

std::optional<OwningApp> appOwningProgram(const std::string& program, std::stop_token stop) {
    const std::optional<std::string> app = appContaining(program, stop);
    if (!app) return std::nullopt;
    const std::optional<AppBundleInfo> info = AppBundleInfo::read(*app, stop);
    if (!info) return std::nullopt;
    return OwningApp{*app, info->name};
}

} // namespace plenwick
