/*
 * Carries an IconRequest on the decoder's command line. `iconRequestArguments` builds the
 * arguments on the client's side. `parseIconRequest` reads them back in the decoder and refuses
 * any other shape: a bad fit, a relative path, too many files, or extra arguments after an
 * AppImage and its name.
 */
#include "icondecoder/IconRequest.h"

#include <charconv>

namespace plenwick {

namespace {

// A path holding a NUL byte would be cut short in argv, so it is refused.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos; }

std::optional<PixelSize> parseFit(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int sides[2] = {};
    const std::string_view parts[2] = {std::string_view(text).substr(0, x), std::string_view(text).substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        // The end check refuses trailing text such as "48x48px"; from_chars itself refuses a
        // leading '+' or space.
        const auto [end, error] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), sides[i]);
        if (error != std::errc() || end != parts[i].data() + parts[i].size()) return std::nullopt;
        // For example, "2048x16" is refused, because 2048 is larger than maxIconRequestSide.
        if (sides[i] < 1 || sides[i] > maxIconRequestSide) return std::nullopt;
    }
    return PixelSize{sides[0], sides[1]};
}

} // namespace

std::vector<std::string> iconRequestArguments(const IconRequest& request) {
    std::vector<std::string> arguments{"--fit", std::to_string(request.bound.width) + "x" + std::to_string(request.bound.height)};
    if (request.appImage) {
        arguments.insert(arguments.end(), {"--appimage", *request.appImage});
        // The name is added only when it is non-empty, because the parser refuses an empty fifth
        // argument.
        if (!request.appImageIcon.empty()) arguments.push_back(request.appImageIcon);
        return arguments;
    }
    arguments.push_back("--");
    arguments.insert(arguments.end(), request.files.begin(), request.files.end());
    return arguments;
}

std::optional<IconRequest> parseIconRequest(const std::vector<std::string>& arguments) {
    // Four is the least: "--fit", the size, the mode, and one path.
    if (arguments.size() < 4 || arguments[0] != "--fit") return std::nullopt;
    IconRequest request;
    const std::optional<PixelSize> bound = parseFit(arguments[1]);
    if (!bound) return std::nullopt;
    request.bound = *bound;
    if (arguments[2] == "--appimage") {
        // After "--appimage", only the path and an optional name may follow.
        if (arguments.size() > 5 || !isAbsolute(arguments[3])) return std::nullopt;
        request.appImage = arguments[3];
        if (arguments.size() == 5) {
            if (arguments[4].empty()) return std::nullopt;
            request.appImageIcon = arguments[4];
        }
        return request;
    }
    if (arguments[2] != "--") return std::nullopt;
    request.files.assign(arguments.begin() + 3, arguments.end());
    // More than maxIconRequestFiles files are refused, so the client trims its list before sending
    // it.
    if (request.files.size() > maxIconRequestFiles) return std::nullopt;
    for (const std::string& file : request.files)
        if (!isAbsolute(file)) return std::nullopt;
    return request;
}

} // namespace plenwick
