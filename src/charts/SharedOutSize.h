#pragma once
// The bytes a chart shares out among a folder's children.

#include "scanner/FileNode.h"

namespace plenwick {

// The folder's size; but a saturated size (at the largest figure, meaning "at least
// this") can hold less than its children together, and then their sum counts, so
// that every child keeps its share and none runs past the folder's. In a double: the
// sum may pass the largest 64-bit figure.
double sharedOutSize(const FileNode& folder);

} // namespace plenwick
