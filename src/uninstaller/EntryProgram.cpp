/*
 * Builds the program row of a menu-entry app from its desktop entry's Exec program, kept only when
 * it is absolute and names a regular file the user manages. The row names the program's folder,
 * certain, when that folder holds this app alone; otherwise the program file itself, possible.
 * Size is measured last, so a stop during it still yields nothing.
 */
#include "uninstaller/EntryProgram.h"

#include "apps/AppKinds.h"
#include "apps/DesktopEntry.h"
#include "apps/AppEntryReading.h"
#include "apps/ProgramFolder.h"
#include "base/PathNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

std::optional<Remnant> entryAppProgram(const AppInfo& app, std::stop_token stop) {
    if (!appKindRow(app.kind).startsProgramApart || isSystemApp(app)) return std::nullopt;
    const std::optional<DesktopEntry> entry = readDesktopEntryFile(app.url);
    if (!entry) return std::nullopt;
    const std::string found = execProgram(entry->exec);
    if (found.empty() || found.front() != '/') return std::nullopt;
    const std::string program = normalizedPathOrSelf(found);
    struct stat st {};
    // lstat does not follow a link, so a program path that is a symlink fails S_ISREG and gives no
    // row.
    if (::lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || managerOfPath(program) != AppManager::user)
        return std::nullopt;
    const std::optional<std::string> folder = programFolderOfOneApp(program, app.nameCandidates());
    const std::string& path = folder ? *folder : program;
    // needsAdmin is set when this process cannot write the folder holding the row's path.
    Remnant row{path, Remnant::Kind::program, Remnant::Confidence::certain, ::access(parentPath(path).c_str(), W_OK) != 0,
                0, Remnant::Reason::none};
    if (!folder) {
        row.confidence = Remnant::Confidence::possible;
        row.reason = Remnant::Reason::amongOtherFiles;
    }
    row.size = allocatedSize(path, stop);
    if (stop.stop_requested()) return std::nullopt;
    return row;
}

} // namespace plenwick
