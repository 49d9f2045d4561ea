/*
 * Builds the helper bundle's path from Plenwick's bundle path, given or found.
 */
#include "services/HelperLocation.h"

#include "platform/PlenwickBundle.h"

namespace plenwick {

std::string helperBundlePath(const std::string& plenwickBundle) {
    std::string path = plenwickBundle;
    // A slash is added only when missing, so exactly one joins the parts.
    if (path.empty() || path.back() != '/') path += '/';
    return path + "Contents/Library/LoginItems/PlenwickHelper.app";
}

std::string helperBundlePath() {
    return helperBundlePath(plenwickBundlePath());
}

} // namespace plenwick
