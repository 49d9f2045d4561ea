/*
 * Lists the icon files a theme lookup could take for a name from the search folders outside /usr,
 * so the caller can decode them itself instead of leaving them to the theme. For each such folder
 * it checks the top level, then every subfolder that an index.theme of that name describes,
 * looking in the folders that index lists. themeFolders reads an index, subfolders lists a
 * folder's theme folders, and folderSize ranks a folder by the size its name gives; the candidates
 * found are then sorted by how generic the matched name is and by rank. Each listing is capped,
 * and any cap reached sets the result's unknown flag.
 */
#include "shell/IconThemeFiles.h"

#include "base/PathNames.h"
#include "base/RegularFile.h"

#include <QIcon>
#include <QString>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace plenwick {

namespace {

// Tried in this order for each name; the stable sort keeps this order between equal candidates.
constexpr const char* extensions[] = {".svg", ".png", ".xpm"};

// Only paths under /usr with no "/.." anywhere count as the system's, so "/usr/../home" is still
// searched.
bool isSystemFolder(const std::string& folder) {
    return (folder == "/usr" || folder.starts_with("/usr/")) && folder.find("/..") == std::string::npos;
}

// Refuses an empty or absolute path or any ".." component: "a/../b" is refused, "a/..b" taken. The
// loop runs until start passes size + 1, so a trailing component after the last slash is checked
// too.
bool isSafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// The folders an index.theme's [Icon Theme] group lists (Directories, ScaledDirectories);
// none when the file isn't there; `unknown` when it is past the limits.
std::optional<std::vector<std::string>> themeFolders(const std::string& index, bool& unknown) {
    struct stat st {};
    // A missing index means the theme lists nothing, without marking the search unknown.
    if (::stat(index.c_str(), &st) != 0) return std::nullopt;
    const std::optional<std::string> text = readRegularFile(index, maxIconThemeIndexSize);
    // Only a regular file that can't be read within the size limit might list folders, so only
    // that sets unknown; a folder or other item named index.theme does not.
    if (!text) {
        unknown = unknown || S_ISREG(st.st_mode);
        return std::nullopt;
    }
    std::vector<std::string> folders;
    bool inGroup = false;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = std::min(text->find('\n', start), text->size());
        const std::string line = trimmed(text->substr(start, end - start));
        start = end + 1;
        if (line.starts_with('[')) {
            // A group header switches groups; only keys inside [Icon Theme] count, and a later
            // group ends it.
            inGroup = line == "[Icon Theme]";
            continue;
        }
        if (!inGroup) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        if (key != "Directories" && key != "ScaledDirectories") continue;
        // Each comma-separated entry is trimmed: "Directories= 48x48/apps , scalable/apps" gives
        // "48x48/apps" and "scalable/apps".
        const std::string value = line.substr(equals + 1);
        std::size_t at = 0;
        while (at <= value.size()) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            const std::string folder = trimmed(value.substr(at, comma - at));
            at = comma + 1;
            // Empty entries (from ",,"), absolute entries and entries holding ".." are skipped
            // without counting towards the cap.
            if (!isSafeRelative(folder)) continue;
            // At the cap the folders gathered so far are kept, but the search is marked unknown.
            if (folders.size() == maxIconThemeFolders) {
                unknown = true;
                return folders;
            }
            folders.push_back(folder);
        }
    }
    return folders;
}

// The names of the folders in `folder`; `unknown` when there are too many.
std::vector<std::string> subfolders(const std::string& folder, bool& unknown) {
    std::vector<std::string> names;
    // A folder that can't be opened gives no names and does not mark the search unknown.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows links, so a link to a folder counts as a theme folder; entries that fail
        // stat are skipped.
        if (::stat(appendingPathComponent(folder, name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (names.size() == maxIconThemesPerFolder) {
            unknown = true;
            break;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The size a theme folder's name gives ("48x48/apps" 48, "apps/scalable" large), for
// the order of files.
int folderSize(const std::string& folder) {
    // Any folder naming "scalable" ranks 1 << 20, above every numbered size, which is capped at 1
    // << 19.
    if (folder.find("scalable") != std::string::npos) return 1 << 20;
    int size = 0;
    // Reads the leading digits, so "48x48/apps" gives 48; the clamp keeps a long run of digits
    // from overflowing.
    for (std::size_t i = 0; i < folder.size() && std::isdigit(static_cast<unsigned char>(folder[i])); ++i)
        size = std::min(size * 10 + (folder[i] - '0'), 1 << 19);
    // Without leading digits the part after the first slash is tried: "apps/32" gives 32, and
    // "apps" gives 0.
    if (size == 0) {
        const std::size_t slash = folder.find('/');
        if (slash != std::string::npos) return folderSize(folder.substr(slash + 1));
    }
    return size;
}

} // namespace

std::vector<std::string> iconSearchFolders() {
    std::vector<std::string> folders;
    // Theme search paths come first, then fallback paths; entries starting with ':' are Qt
    // resource paths, not on disk, and are dropped.
    for (const QStringList& list : {QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths()})
        for (const QString& path : list)
            if (!path.startsWith(u':')) folders.push_back(path.toStdString());
    return folders;
}

ThemeIconFiles themeIconFilesOutsideSystem(const std::string& name, const std::vector<std::string>& folders) {
    ThemeIconFiles found;
    // A name that is empty, "." or "..", or holds a slash or a NUL could leave the folder it is
    // joined to, so it finds nothing.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return found;
    // The lookup also takes a more generic name for one it lacks: "a-b-c", then "a-b", "a".
    std::vector<std::string> names{name};
    // For "a-b-c", dash 3 adds "a-b", dash 1 adds "a", then no dash is left; dash > 0 keeps a
    // leading dash from adding an empty name.
    for (std::size_t dash = name.rfind('-'); dash != std::string::npos && dash > 0; dash = name.rfind('-', dash - 1))
        names.push_back(name.substr(0, dash));
    struct Candidate {
        std::string path;
        std::size_t generic; // how many parts of the name were dropped
        int rank;            // drawings first, then by size
    };
    std::vector<Candidate> candidates;
    const auto look = [&](const std::string& folder, int size) {
        for (std::size_t generic = 0; generic < names.size(); ++generic) {
            for (const char* extension : extensions) {
                const std::string path = appendingPathComponent(folder, names[generic] + extension);
                struct stat st {};
                // Missing paths and folders are skipped; stat follows links, so a link to a file
                // counts.
                if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
                const bool drawing = std::string_view(extension) == ".svg";
                // A drawing ranks 1 << 21, above scalable folders (1 << 20) and any numbered size.
                candidates.push_back({path, generic, drawing ? (1 << 21) : size});
            }
        }
    };
    // A theme's folders are listed by the first index.theme of that name among the
    // search folders, wherever its icons lie.
    std::map<std::string, std::optional<std::vector<std::string>>> listed;
    // Cached by theme name, so each theme's index is read at most once. The search runs over every
    // folder, /usr included, and the first index.theme found wins, so a theme under the home
    // folder whose only index lies under /usr still has its folders listed.
    const auto foldersOf = [&](const std::string& theme) -> const std::optional<std::vector<std::string>>& {
        auto known = listed.find(theme);
        if (known != listed.end()) return known->second;
        std::optional<std::vector<std::string>> list;
        for (const std::string& folder : folders) {
            list = themeFolders(appendingPathComponent(appendingPathComponent(folder, theme), "index.theme"), found.unknown);
            if (list) break;
        }
        // The returned reference stays valid, since std::map does not move its elements when more
        // are added.
        return listed.emplace(theme, std::move(list)).first->second;
    };
    for (const std::string& folder : folders) {
        // Files under /usr are left to the theme and are not listed.
        if (isSystemFolder(folder)) continue;
        // A file at a folder's top ranks 0, below every sized theme folder.
        look(folder, 0);
        for (const std::string& theme : subfolders(folder, found.unknown)) {
            const auto& themeFolderList = foldersOf(theme);
            if (!themeFolderList) continue;
            const std::string themePath = appendingPathComponent(folder, theme);
            for (const std::string& sub : *themeFolderList) look(appendingPathComponent(themePath, sub), folderSize(sub));
        }
    }
    // Less generic names come first, then higher rank; the stable sort keeps search-folder order
    // between equal candidates.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.generic != b.generic ? a.generic < b.generic : a.rank > b.rank;
    });
    for (Candidate& candidate : candidates) found.files.push_back(std::move(candidate.path));
    return found;
}

} // namespace plenwick
