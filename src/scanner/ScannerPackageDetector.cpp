/*
 * Decides whether a folder is a package by its extension. folderKind cuts the text after the last
 * dot, lowers it, and looks it up with isPackage, a linear scan of one fixed list.
 */
#include "scanner/ScannerPackageDetector.h"

#include "base/Utf8.h"

#include <array>

namespace plenwick {
namespace {

constexpr std::array<std::string_view, 42> knownPackageExtensions{
    "app", "appex", "bundle", "framework", "plugin", "kext", "xpc", "prefpane", "qlgenerator", "mdimporter",
    "saver", "component", "vst", "vst3", "aaxplugin", "wdgt", "systemextension", "photoslibrary",
    "photolibrary", "aplibrary", "migratedphotolibrary", "musiclibrary", "tvlibrary", "imovielibrary",
    "theater", "fcpbundle", "logicx", "band", "xcarchive", "xcframework", "dsym", "xcodeproj", "xcworkspace",
    "playground", "docset", "mlmodelc", "momd", "rtfd", "pages", "numbers", "key", "sparsebundle"};

} // namespace

bool ScannerPackageDetector::isPackage(std::string_view extension) noexcept {
    for (std::string_view x : knownPackageExtensions)
        if (x == extension) return true;
    return false;
}

FileNode::Kind ScannerPackageDetector::folderKind(std::string_view rawName) {
    // A dot at position 0 marks a hidden name, not an extension: ".app" stays a directory, while
    // "Mail.APP" gives the tail "APP", lowered to "app", a package.
    const auto dot = rawName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return FileNode::Kind::directory;
    const std::string_view tail = rawName.substr(dot + 1);
    // The 16-byte limit also keeps the loop below within the stack buffer.
    if (tail.empty() || tail.size() > 16) return FileNode::Kind::directory;
    // Almost every extension is ASCII: lower it on the stack, no allocation.
    char lowered[16];
    bool ascii = true;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
        lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (ascii) return isPackage({lowered, tail.size()}) ? FileNode::Kind::package : FileNode::Kind::directory;
    // A byte of 0x80 or more sends the whole tail through repairUtf8 and asciiLower into a
    // std::string before the lookup.
    const std::string text = asciiLower(repairUtf8(tail));
    return isPackage(text) ? FileNode::Kind::package : FileNode::Kind::directory;
}

} // namespace plenwick
