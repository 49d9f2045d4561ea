/*
 * Finds which given names in a folder held open as a descriptor are real subfolders, and lists
 * each one's top-level names for holdsAnApp. Each is checked and opened relative to that
 * descriptor, never through a link.
 */
#include "apps/FolderListing.h"

#include "base/Descriptor.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace plenwick {

std::vector<std::pair<std::string, std::vector<std::string>>> subfoldersIn(int fd, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        // The test comes before the push, so one folder past the limit is kept and holdsAnApp sees
        // the count exceed it.
        if (folders.size() > maxAppFolderSubfolders) break;
        Descriptor sub(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::optional<std::vector<std::string>> inside;
        if (sub) inside = namesIn(sub.get(), maxAppFolderEntries, {});
        folders.emplace_back(name, inside ? std::move(*inside) : std::vector<std::string>{});
    }
    return folders;
}

} // namespace plenwick
