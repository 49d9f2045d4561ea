/*
 * Decides whether an entry's program can be found: an absolute path must exist, and a bare name
 * must be an executable regular file in one of the search path's absolute folders.
 */
#include "startup/ProgramLookup.h"

#include "base/PathNames.h"
#include "base/TextLines.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

bool programExists(const std::string& program, std::string_view searchPath) {
    if (program.empty()) return false;
    // A name holding "%" is never checked and counts as found.
    if (program.find('%') != std::string::npos) return true;
    struct stat st {};
    if (program.front() == '/') return ::stat(program.c_str(), &st) == 0;
    // A relative path with a slash also counts as found, unchecked.
    if (program.find('/') != std::string::npos) return true;
    bool found = false;
    forEachPart(searchPath, ':', [&](std::string_view folder) {
        // Only absolute folders: an empty or relative entry would mean the working folder.
        if (folder.empty() || folder.front() != '/') return true;
        const std::string path = appendingPathComponent(folder, program);
        found = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
        return !found;
    });
    return found;
}

} // namespace plenwick
