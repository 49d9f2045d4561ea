/*
 * Holds the administrator step for moving items to the Trash or deleting them, plus the user-side
 * helpers that build its arguments and read its output. runAdminMove first checks that root
 * started it through pkexec and looks up that user. It then takes the leading "--" options
 * (remove, disable-service, time zone). Next it either deletes every remaining path through
 * removeFiles, or moves items into the given home trash through moveToTrashAsAdministrator. Each
 * item's outcome goes to `output` as a "FAIL:<i>" or "PART:<i>:<reason>" line, which
 * adminMoveReports parses back; `errors` gathers text for the user.
 */
#include "services/AdminMove.h"

#include "base/PathNames.h"
#include "base/TextLines.h"
#include "base/ToolPaths.h"
#include "platform/AdminRemove.h"
#include "platform/AdminTrashMove.h"
#include "platform/PlenwickBundle.h"
#include "services/ProgramRunner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

std::string adminMoveProgramPath(const std::string& runningBundle) {
    return plenwickBundleToolPath(runningBundle, adminMoveProgramName);
}

// Resolves the tool inside the bundle that is running now.
std::string adminMoveProgramPath() {
    return adminMoveProgramPath(plenwickBundlePath());
}

namespace {

constexpr std::string_view timeZoneOption = "--time-zone=";
constexpr std::string_view removeOption = "--remove";
constexpr std::string_view disableServiceOption = "--disable-service";

// substr clamps, so a text shorter than the prefix compares unequal instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string reasonText(int error, const AdminTrashMoveResult& result) {
    // A result's mount flags explain both its error and its ownershipError, and they take
    // precedence over errno text.
    if (result.mountInside) return "a mount point lies inside it";
    if (result.mountTopUnproved) return "the top folder of its mount could not be confirmed";
    return std::strerror(error);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether the file `name` in the opened `folder` (at `folderPath`) is a system service
// of its own name that disabling stops, as opposed to an alias, a mask or a stranger.
bool isServiceToDisable(int folder, const std::string& folderPath, const std::string& name, const std::string& unitFolder) {
    // Rejects names that lack the suffix and the bare name ".service".
    if (!endsWith(name, ".service") || name.size() == std::string_view(".service").size()) return false;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a link be judged as a link, not as its target.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Directly in the unit folder, a regular file qualifies. A link qualifies only if it is not a
    // mask to /dev/null and its target has the same file name. For example, foo.service pointing
    // at …/foo.service passes, while foo.service pointing at bar.service is an alias and fails.
    if (folderPath == unitFolder) {
        if (S_ISREG(st.st_mode)) return true;
        if (!S_ISLNK(st.st_mode)) return false;
        char target[4096];
        const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
        // A length equal to the buffer size may be truncated, so it is rejected.
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return false;
        const std::string linked(target, static_cast<std::size_t>(length));
        return linked != "/dev/null" && lastPathComponent(linked) == name;
    }
    // Anywhere else, the file must be a link in a .wants, .requires or .upholds folder that sits
    // directly in the unit folder.
    const std::string place = lastPathComponent(folderPath);
    return parentPath(folderPath) == unitFolder && S_ISLNK(st.st_mode) &&
           (endsWith(place, ".wants") || endsWith(place, ".requires") || endsWith(place, ".upholds"));
}

// systemctl's words on one line, for a result line.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Inner line breaks become spaces so the text fits on one PART line, since adminMoveReports
    // splits on '\n'.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? "systemctl failed" : text;
}

// Deletes each file for the startup window; what stays is reported as the move
// reports it, and by a text the user reads.
int removeFiles(const std::vector<std::string>& paths, bool disableServices, const AdminMoveSystem& system,
                std::string& output, std::string& errors) {
    // Returns 1 with no FAIL lines, because there is no index to report.
    if (paths.empty()) {
        errors += "Nothing to delete.\n";
        return 1;
    }
    // A runner supplied in system takes precedence over the system one.
    ProgramRunner& runner = system.runner ? *system.runner : systemProgramRunner();
    const std::string unitFolder = system.unitFolder.empty() ? systemUnitFolder : system.unitFolder;
    int status = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Declared inside the loop, so a stop failure never carries over to the next path.
        std::optional<std::string> stopFailure;
        // Handed to removeAsAdministrator. It disables and stops the unit only when services are
        // to be disabled and the file qualifies. A failing systemctl is remembered, not fatal.
        const auto stop = [&](int folder, const std::string& name) {
            if (!disableServices || !isServiceToDisable(folder, parentPath(paths[i]), name, unitFolder)) return;
            const ProcessResult result = runner.run(systemctlToolPath, systemUnitStopArguments(name));
            if (result.status != 0) stopFailure = oneLine(result.error);
        };
        const AdminRemoveResult result = removeAsAdministrator(paths[i], stop);
        // A stop failure is reported as PART only when the delete succeeded; a failed delete
        // reports FAIL alone.
        if (!result.error && stopFailure) {
            output += "PART:" + std::to_string(i) + ":" + *stopFailure + "\n";
            errors += "“" + lastPathComponent(paths[i]) + "” is deleted, but couldn’t be stopped first: " + *stopFailure + "\n";
        }
        if (!result.error) continue;
        status = 1;
        output += "FAIL:" + std::to_string(i) + "\n";
        const std::string file = "Couldn’t delete “" + lastPathComponent(paths[i]) + "”: ";
        // The reason is chosen in order: folders not owned by root alone, then a link on the way
        // (ELOOP), then the errno text.
        if (!result.notRoots.empty())
            errors += file + "the folder “" + result.notRoots + "” isn’t the administrator’s alone.\n";
        else if (result.error == ELOOP)
            errors += file + "a folder on its way is a link.\n";
        else
            errors += file + std::strerror(result.error) + "\n";
    }
    // The status is 1 if any path failed; the FAIL lines say which ones.
    return status;
}

} // namespace

std::vector<std::string> adminMoveArguments(const std::string& homeTrash, const std::vector<std::string>& items,
                                            const std::string& timeZone) {
    std::vector<std::string> arguments;
    // The option comes first because runAdminMove reads options only until the first argument
    // without "--".
    if (!timeZone.empty()) arguments.push_back(std::string(timeZoneOption) + timeZone);
    // runAdminMove takes the first argument that is not an option as the trash folder, and the
    // rest as items.
    arguments.push_back(homeTrash);
    arguments.insert(arguments.end(), items.begin(), items.end());
    return arguments;
}

std::vector<std::string> adminMoveArguments(const std::string& homeTrash, const std::vector<std::string>& items) {
    return adminMoveArguments(homeTrash, items, userTimeZone());
}

bool isSafeTimeZone(const std::string& zone) {
    // A leading ':', the POSIX form of TZ, is dropped before the checks.
    const std::string_view name = startsWith(zone, ":") ? std::string_view(zone).substr(1) : std::string_view(zone);
    // Rejects empty, overlong and absolute names, and any name containing "..". Only alphanumerics
    // and the listed punctuation pass the loop below.
    if (name.empty() || name.size() > 255 || name[0] == '/' || name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("_+-/.,:<>").find(c) == std::string_view::npos)
            return false;
    return true;
}

std::string userTimeZone() {
    // The sources are tried in order: TZ, then the /etc/localtime link target, then the first line
    // of /etc/timezone. If none passes the check, the result is empty and no option is sent.
    if (const char* tz = std::getenv("TZ"); tz && isSafeTimeZone(tz)) return tz;
    char target[4096];
    const ssize_t length = ::readlink("/etc/localtime", target, sizeof target);
    if (length > 0) {
        const std::string_view link(target, static_cast<std::size_t>(length));
        const std::size_t at = link.find("zoneinfo/");
        if (at != std::string_view::npos) {
            // 9 is the length of "zoneinfo/", so a link to /usr/share/zoneinfo/Europe/Paris yields
            // "Europe/Paris".
            const std::string zone(link.substr(at + 9));
            if (isSafeTimeZone(zone)) return zone;
        }
    }
    std::string zone;
    // A missing file leaves zone empty, and isSafeTimeZone rejects an empty name.
    std::getline(std::ifstream("/etc/timezone"), zone);
    while (!zone.empty() && std::isspace(static_cast<unsigned char>(zone.back()))) zone.pop_back();
    return isSafeTimeZone(zone) ? zone : std::string();
}

std::vector<AdminMoveReport> adminMoveReports(const std::string& output) {
    // "<index>" of up to 18 digits, then the end of the line or `separator`.
    const auto index = [](std::string_view rest, std::size_t& value, std::size_t& length) {
        length = std::min(rest.find_first_not_of("0123456789"), rest.size());
        // At most 18 digits stays below 2^64, so stoull cannot throw out_of_range.
        if (length == 0 || length > 18) return false;
        value = std::stoull(std::string(rest.substr(0, length)));
        return true;
    };
    std::vector<AdminMoveReport> reports;
    forEachPart(output, '\n', [&](std::string_view line) {
        std::size_t value = 0, length = 0;
        if (startsWith(line, "FAIL:")) {
            // The digits must end the line, so "FAIL:3x" is ignored.
            if (index(line.substr(5), value, length) && length == line.size() - 5) reports.push_back({value, false, {}});
        } else if (startsWith(line, "PART:")) {
            const std::string_view rest = line.substr(5);
            // A colon must follow the digits. The reason after it may be empty or contain more
            // colons.
            if (index(rest, value, length) && length < rest.size() && rest[length] == ':')
                reports.push_back({value, true, std::string(rest.substr(length + 1))});
        }
    });
    return reports;
}

std::vector<std::string> adminRemoveArguments(const std::string& path) { return {std::string(removeOption), path}; }

std::vector<std::string> adminRemoveServiceArguments(const std::string& path) {
    return {std::string(removeOption), std::string(disableServiceOption), path};
}

std::vector<std::string> systemUnitStopArguments(const std::string& unitFile) {
    // "--" stops systemctl from reading a name that starts with '-' as an option. Only the last
    // path component is passed as the unit name.
    return {"disable", "--now", "--", lastPathComponent(unitFile)};
}

int runAdminMove(const std::vector<std::string>& arguments, const char* pkexecUid, std::string& output,
                 std::string& errors, const char* sudoUid, const AdminMoveSystem& system) {
    // The user is the one pkexec says started us, never one named by the arguments;
    // and only root may start us: run through a setuid bit, the real user would choose.
    const std::string uidText = pkexecUid ? pkexecUid : "";
    // Requires a real uid of 0 and a pkexec uid of one to nine digits, which keeps stoul in range.
    // If sudoUid is given, it must equal the pkexec uid.
    if (::getuid() != 0 || uidText.empty() || uidText.size() > 9 ||
        uidText.find_first_not_of("0123456789") != std::string::npos || (sudoUid && uidText != sudoUid)) {
        errors += "The administrator step must be started by pkexec.\n";
        return 1;
    }
    const uid_t uid = static_cast<uid_t>(std::stoul(uidText));
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The user's group from this entry is passed on with the uid to the trash move.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        errors += "The user " + uidText + " is unknown.\n";
        return 1;
    }
    std::size_t first = 0;
    bool remove = false, disableServices = false;
    // Options are read only while arguments begin with "--". An unknown option is reported but
    // does not stop the run.
    for (; first < arguments.size() && startsWith(arguments[first], "--"); ++first) {
        const std::string& option = arguments[first];
        if (option == removeOption) {
            remove = true;
            continue;
        }
        if (option == disableServiceOption) {
            disableServices = true;
            continue;
        }
        if (!startsWith(option, timeZoneOption)) {
            errors += "Ignored the option " + option + ".\n"; // one of a later caller
            continue;
        }
        const std::string zone = option.substr(timeZoneOption.size());
        if (!isSafeTimeZone(zone)) {
            errors += "Ignored the time zone " + zone + ".\n";
            continue;
        }
        ::setenv("TZ", zone.c_str(), 1);
        ::unsetenv("TZDIR");
        ::tzset();
    }
    // With --remove, every remaining argument is a path to delete, and no trash folder is taken.
    if (remove)
        return removeFiles({arguments.begin() + static_cast<std::ptrdiff_t>(first), arguments.end()}, disableServices,
                           system, output, errors);
    // A move needs the trash folder plus at least one item.
    if (arguments.size() - first < 2) {
        errors += "Nothing to move.\n";
        return 1;
    }
    AdminTrashMoveOptions options;
    if (!system.unitFolder.empty()) options.unitFolder = system.unitFolder;
    ProgramRunner& runner = system.runner ? *system.runner : systemProgramRunner();
    // Unlike removeFiles, a systemctl failure here is not reported.
    options.stopUnit = [&runner](const std::string& unitFile) {
        runner.run(systemctlToolPath, systemUnitStopArguments(unitFile));
    };
    const std::vector<std::string> items(arguments.begin() + static_cast<std::ptrdiff_t>(first) + 1, arguments.end());
    const auto results = moveToTrashAsAdministrator(arguments[first], items, uid, found->pw_gid, options);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const AdminTrashMoveResult& result = results[i];
        if (result.error) {
            output += "FAIL:" + std::to_string(i) + "\n";
            errors += items[i] + ": " + reasonText(result.error, result) + "\n";
        } else if (result.ownershipError) {
            // It left its place: the caller prunes it, and tells the user what stays root's.
            const std::string reason = reasonText(result.ownershipError, result);
            output += "PART:" + std::to_string(i) + ":" + reason + "\n";
            errors += items[i] + ": moved to the Trash, but not all of it could be given to the user: " + reason + "\n";
        }
    }
    // Returns 0 even when items failed; per-item failures appear only as FAIL and PART lines.
    return 0;
}

} // namespace plenwick
