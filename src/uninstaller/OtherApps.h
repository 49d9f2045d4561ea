#pragma once
// What the other programs on this computer name as their own. A place named by the
// desktop file ID of an installed app (its entry in a menu folder, its program
// present) that is not the app searched for belongs to that app, however well the
// searched app's names or identifiers match it: a download naming itself after
// another app claims nothing of that app's. Beyond the installed apps, a name is
// declared by another program when the system knows it as one's: a menu entry of
// that ID in any menu folder starting a program that is there and isn't the app, the
// ID of an AppImage or app folder such an entry runs or that lies in a place users
// keep apps (another copy of the app among them),
// a Flatpak app or runtime, a D-Bus service, a system autostart entry, a settings
// schema, a software-centre description. Every entry of an ID counts, not only the
// one the menu shows: the app's own entry of another program's ID shadows nothing.

#include "apps/AppInfo.h"
#include "uninstaller/Remnant.h"

#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plenwick {

class OtherApps {
public:
    // The entries of the roots' menu folders (and of their folders one level down,
    // whose IDs take the folder's name as a prefix). `app`'s own are none of them:
    // its own entry, and an entry whose program is the app, lies inside it, is the
    // program of its own entry, or is `formerLocation` (where an app now in the Trash
    // was installed) or inside it.
    OtherApps(const AppInfo& app, const RemnantSearchRoots& roots,
              const std::optional<std::string>& formerLocation = std::nullopt, std::stop_token stop = {});

    // Whether a place of this file name is an installed app's: a desktop ID of three
    // dot-separated parts or more names itself and what begins with it and a dot,
    // any other ID itself and itself with one extension; letter case aside. Reads an
    // entry only when its ID names the place, and each entry once.
    bool claim(std::string_view name);

    // Whether another program on this computer declares `id` as its own, letter case
    // aside. The first call reads what the system declares, within bounds.
    bool declares(std::string_view id);
    // Whether another program's menu entry names the icon `name` by its Icon=, or
    // another program declares it as an ID.
    bool declaresIcon(std::string_view name);
    // Whether a limit cut the reading of the declarations short: what the rest
    // declare is unknown, so any name may be another program's.
    bool cutShort();

private:
    bool isOtherApp(const std::string& entryPath);
    bool isOwnProgram(const std::string& program) const;
    void readDeclarations();

    const RemnantSearchRoots& roots_;
    std::stop_token stop_;
    std::string appPath_;
    std::vector<std::string> ownPrograms_; // real paths: the app, its entry's program, its former place
    std::unordered_map<std::string, std::vector<std::string>> entries_; // lower-cased ID → entry paths
    std::map<std::string, bool> judged_;                                 // entry path → another installed app's
    bool declarationsRead_ = false;
    bool cutShort_ = false;
    std::set<std::string> declaredIDs_;   // lower-cased
    std::set<std::string> declaredIcons_; // as the entries write them
};

} // namespace plenwick
