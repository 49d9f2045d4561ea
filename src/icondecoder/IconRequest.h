#pragma once
// What the decoder is asked to decode, and how the request travels on its command line:
//   PlenwickIconDecoder --fit WxH -- FILE…                the first of the files that decodes
//   PlenwickIconDecoder --fit WxH --appimage PATH [NAME]  an AppImage's icon: its .DirIcon,
//                                                        else the file NAME names at its top
// Paths are absolute. The decoder reads each file itself, within maxIconFileSize.

#include "icondecoder/IconFormat.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

// Files tried for one picture, at most.
inline constexpr std::size_t maxIconRequestFiles = 16;
// The largest picture asked for, a side.
inline constexpr int maxIconRequestSide = 1024;

struct IconRequest {
    PixelSize bound;                     // the picture fits into it
    std::vector<std::string> files;      // tried in turn
    std::optional<std::string> appImage; // or the icon of this AppImage
    std::string appImageIcon;            // its entry's Icon name, when it has one

    friend bool operator==(const IconRequest&, const IconRequest&) = default;
};

// The arguments that carry `request` (without the program's name).
std::vector<std::string> iconRequestArguments(const IconRequest& request);
// The request `arguments` carry; none when they carry none this takes: no fit, a side
// beyond maxIconRequestSide, a path that isn't absolute, no file or more than
// maxIconRequestFiles.
std::optional<IconRequest> parseIconRequest(const std::vector<std::string>& arguments);

} // namespace plenwick
