#pragma once
// Whether a folder's extension names a package: one fixed set. Linux has no registry
// of file types that would declare more packages, so any other extension is not one.

#include "scanner/FileNode.h"

#include <string_view>

namespace plenwick {

class ScannerPackageDetector {
public:
    // `extension` is already lowercased.
    static bool isPackage(std::string_view extension) noexcept;
    // The kind of a folder entry named `rawName` (bytes): `package` when the text
    // after its last "." (not the first byte, 1 to 16 bytes long) decodes, lowercased,
    // to a package extension; otherwise `directory`.
    static FileNode::Kind folderKind(std::string_view rawName);
};

} // namespace plenwick
