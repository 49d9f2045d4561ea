#pragma once
// What the decoder reads for a request: each file in turn, or an AppImage's icon
// through the bounded squashfs reader. Every file is read only when it is a regular
// file within maxIconFileSize, opened without blocking.

#include "icondecoder/IconRequest.h"

#include <functional>
#include <string>

namespace plenwick {

// Calls `decodes` with the bytes of each source the request names, in order, until it
// returns true; whether one did.
bool forEachIconSource(const IconRequest& request, const std::function<bool(const std::string& bytes)>& decodes);

} // namespace plenwick
