#pragma once
// Where the helper's bundle lives inside Plenwick's bundle.

#include <string>

namespace plenwick {

// Plenwick's bundle followed by "Contents/Library/LoginItems/PlenwickHelper.app".
// Existence is not checked.
std::string helperBundlePath();
std::string helperBundlePath(const std::string& plenwickBundle);

} // namespace plenwick
