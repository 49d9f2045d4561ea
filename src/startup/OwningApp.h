#pragma once
// The app a startup item belongs to: the app its program lies in.

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

struct OwningApp {
    std::string path; // the app
    std::string name; // its name, shown as the item's
    std::string icon; // an app folder's own icon file (a path), else the theme icon its entry names, if any
};

// The app that `program` (an absolute path) lies in; none for a program of no app,
// or when stopped. Reads within the bounds of reading one app.
std::optional<OwningApp> appOwningProgram(const std::string& program, std::stop_token stop = {});

} // namespace plenwick
