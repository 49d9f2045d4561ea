/*
 * Works out an item's place in the window and what may be done to it from its kind, reach and
 * paths: its section and id, its service manager, whether it can be toggled or removed, and
 * whether a password is needed. It also builds the row's detail line and a hash over the same
 * thirteen fields that the defaulted equality compares.
 */
#include "startup/StartupItem.h"

#include "services/Formatters.h"

#include "base/HashCombine.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"

#include <functional>
#include <unistd.h>

namespace plenwick {
namespace {

template <typename T>
void feed(std::size_t& seed, const T& value) {
    // Mixes the standard hash of one value into the running seed, so the result depends on the
    // order in which fields are fed.
    hashCombine(seed, std::hash<T>{}(value));
}

template <typename T>
void feed(std::size_t& seed, const std::optional<T>& value) {
    // Presence is fed on its own before the value, so an empty optional still changes the seed.
    feed(seed, value.has_value());
    if (value) feed(seed, *value);
}

} // namespace

StartupItem::Section StartupItem::section() const {
    switch (reach) {
    // For example, your own service unit goes under yourServices, and your autostart entry goes
    // under openAtLogin.
    case Reach::yours: return kind == Kind::autostartEntry ? Section::openAtLogin : Section::yourServices;
    case Reach::everyUser: return Section::forAllUsers;
    case Reach::system: break;
    }
    // Reached by Reach::system, and by any value outside the three listed reaches.
    return Section::systemServices;
}

std::string StartupItem::id() const {
    // For example, an entry under forAllUsers at /etc/xdg/autostart/x.desktop gets the id
    // "2:/etc/xdg/autostart/x.desktop".
    return std::to_string(static_cast<int>(section())) + ":" + url;
}

std::optional<ServiceScope> StartupItem::serviceScope() const {
    if (kind != Kind::serviceUnit) return std::nullopt;
    return reach == Reach::system ? ServiceScope::system : ServiceScope::user;
}

bool StartupItem::canToggle() const {
    // An unknown state (no isDisabled) or a missing label leaves the item untoggleable.
    if (!label || !isDisabled) return false;
    // The system has no autostart entries of its own: there is no such item to turn off.
    return kind == Kind::serviceUnit || reach != Reach::system;
}

std::optional<std::string> StartupItem::removalRefusal() const {
    // "/usr/lib/systemd/user/a.service" is refused, but "/usr/local/lib/a.service" is not.
    if (url.rfind("/usr/", 0) == 0 && url.rfind("/usr/local/", 0) != 0)
        return "It comes with an installed package: only removing the package removes it.";
    return std::nullopt;
}

bool StartupItem::needsPassword() const {
    if (reach == Reach::system) return true;
    // An item refused removal needs no password; otherwise the test is whether this process may
    // write the definition's folder.
    if (reach == Reach::everyUser) return !removalRefusal() && access(parentPath(url).c_str(), W_OK) != 0;
    return false;
}

std::string StartupItem::detailLine(const std::string& home) const {
    std::string line;
    const auto add = [&line](const std::string& part) {
        if (!line.empty()) line += " — ";
        line += part;
    };
    // For example, label "foo.desktop", name "Foo" and program "/home/u/bin/foo" give "foo.desktop
    // — " and then that path abbreviated against home.
    const bool labelShown = label && *label != name;
    if (labelShown) add(*label);
    if (programPath) add(abbreviatedPath(*programPath, home));
    else if (!labelShown) add(abbreviatedPath(url, home));
    return line;
}

std::string StartupItem::detailLine() const {
    return detailLine(homeDirectory());
}

std::size_t StartupItemHash::operator()(const StartupItem& item) const noexcept {
    std::size_t seed = 0;
    // Enums are fed as their int values.
    feed(seed, static_cast<int>(item.kind));
    feed(seed, static_cast<int>(item.reach));
    feed(seed, item.name);
    feed(seed, item.label);
    feed(seed, item.url);
    feed(seed, item.programPath);
    feed(seed, item.appURL);
    feed(seed, item.icon);
    feed(seed, item.isDisabled);
    feed(seed, item.isLoaded);
    feed(seed, item.runsAtLoad);
    feed(seed, item.keepsAlive);
    feed(seed, item.programMissing);
    return seed;
}

} // namespace plenwick
