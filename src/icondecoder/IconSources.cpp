/*
 * Hands the bytes of each source a request names to the decoder: an AppImage's icon on its own, or
 * else each listed file in order until one decodes.
 */
#include "icondecoder/IconSources.h"

#include "icondecoder/IconBounds.h"

#include "apps/AppImage.h"
#include "base/RegularFile.h"

namespace plenwick {

bool forEachIconSource(const IconRequest& request, const std::function<bool(const std::string& bytes)>& decodes) {
    if (request.appImage) {
        const std::optional<std::string> icon = readAppImageIcon(*request.appImage, request.appImageIcon);
        // An AppImage's icon is checked against maxIconFileSize only after it is read, and a
        // request with an AppImage never goes on to its files.
        return icon && icon->size() <= maxIconFileSize && decodes(*icon);
    }
    for (const std::string& file : request.files) {
        const std::optional<std::string> bytes = readRegularFile(file, maxIconFileSize);
        if (bytes && decodes(*bytes)) return true;
    }
    return false;
}

} // namespace plenwick
