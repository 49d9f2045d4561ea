#pragma once
// The service units in one manager's folders, as the window lists them. A name
// defined in an earlier folder hides the same name in later ones (a masked one too);
// masked units and aliases are left out, except a unit every user gets that this user
// masked in their own folder (as turning it off does): listed from its definition, so
// it can be turned on again. A template stands for its instances: those
// that a link in a configuration folder's ".wants" (".requires", ".upholds") folder
// enables, and its default instance.

#include "startup/StartupItem.h"
#include "services/UnitFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

struct UnitFolder {
    std::string path;
    StartupItem::Reach reach = StartupItem::Reach::yours; // whose its units are
    friend bool operator==(const UnitFolder&, const UnitFolder&) = default;
};

struct ServiceDefinition {
    std::string unit;     // the unit's name; an instance's for a template
    std::string unitFile; // the file's name as the manager lists it: the template's for an instance
    std::string path;     // the unit file, or the link that enables an instance
    std::size_t fileBytes = 0; // the size of the unit file read
    StartupItem::Reach reach = StartupItem::Reach::yours;
    UnitFile file;
    bool enabledByLink = false; // an instance found by the link that enables it
    bool maskedByUser = false;  // masked in the user's own folder
};

// Folders in the manager's order of precedence. `home` fills "%h" in programs (the
// user's manager).
std::vector<ServiceDefinition> serviceDefinitions(const std::vector<UnitFolder>& folders,
                                                  const std::optional<std::string>& home);

} // namespace plenwick
