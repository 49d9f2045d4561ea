/*
 * Finds the folder the running program belongs to, and the path of a helper tool inside it, from
 * path strings alone. plenwickBundlePath reads the executable's path from /proc/self/exe and
 * passes it to plenwickBundleOfProgram. plenwickBundleToolPath builds Contents/Helpers/<name>
 * under the folder it is given.
 */
#include "platform/PlenwickBundle.h"

#include "base/PathNames.h"

#include <climits>
#include <unistd.h>

namespace plenwick {
std::string plenwickBundleOfProgram(const std::string& executable) {
    const std::string folder = parentPath(executable);
    // A program in X.app/Contents/MacOS yields X.app; any other program yields its own folder.
    if (folder.ends_with("/Contents/MacOS")) {
        const std::string bundle = parentPath(parentPath(folder));
        if (bundle.ends_with(".app")) return bundle;
    }
    return folder;
}

std::string plenwickBundleToolPath(const std::string& runningBundle, const std::string& name) {
    std::string bundle = runningBundle;
    const std::string loginItems = parentPath(bundle);
    const std::string library = parentPath(loginItems);
    // A bundle that sits in another bundle's Contents/Library/LoginItems uses the outer bundle's
    // helpers.
    if (lastPathComponent(loginItems) == "LoginItems" && lastPathComponent(library) == "Library" &&
        lastPathComponent(parentPath(library)) == "Contents")
        bundle = parentPath(parentPath(library));
    return appendingPathComponent(appendingPathComponent(bundle, "Contents/Helpers"), name);
}

std::string plenwickBundlePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminator and cuts a long path short, so a result that fills the buffer is
    // treated as a failure and "." is returned.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return ".";
    return plenwickBundleOfProgram(std::string(buffer, static_cast<std::size_t>(n)));
}

} // namespace plenwick
