/*
 * Reads the command line in two passes. withoutQtOptions strips the options Qt's application
 * object would consume, and readProgramArguments sorts what remains into run, help, version or
 * misuse. helpText and versionText give the texts printed for the last two.
 */
#include "mainprogram/ProgramArguments.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace plenwick {

namespace {

bool isHelp(const std::string& argument) { return argument == "-h" || argument == "--help"; }

} // namespace

ProgramArguments readProgramArguments(const std::vector<std::string>& arguments) {
    ProgramArguments line;
    std::optional<std::string> misuse;
    // After "--", every argument is a folder or empty: "-x" and "--help" then name folders.
    bool options = true;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // Help and version return at once even after an earlier mistake; "plenwick -q --help"
        // prints help.
        if (options && isHelp(argument)) return {ProgramArguments::Request::help, std::nullopt, {}};
        if (options && argument == "--version") return {ProgramArguments::Request::version, std::nullopt, {}};
        // Only the first mistake is reported; later arguments are only checked for help or
        // version.
        if (misuse) continue; // help or version may still come
        // A lone "-" counts as an unknown option while options are still being read.
        if (options && !argument.empty() && argument.front() == '-') {
            misuse = "plenwick: unknown option “" + argument + "”";
        } else if (argument.empty()) {
            // Empty arguments are skipped both before and after "--".
            continue;
        } else if (line.folder) {
            misuse = "plenwick: one folder at most; “" + argument + "” is a second";
        } else {
            line.folder = argument;
        }
    }
    if (misuse) return {ProgramArguments::Request::misuse, std::nullopt, std::move(*misuse)};
    return line;
}

std::vector<std::string> withoutQtOptions(const std::vector<std::string>& arguments) {
    // Qt 6's options (application object, its widgets and the X11 platform), each
    // also written with two dashes; "-style=fusion" and the like carry their value.
    static const std::set<std::string_view> withValue{
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
        "-qwindowtitle", "-geometry", "-title", "-icon", "-session", "-style", "-stylesheet", "-display",
        "-name", "-visual"};
    static const std::set<std::string_view> alone{"-reverse", "-testability", "-widgetcount", "-sync",
                                                  "-nograb", "-dograb", "-qdevel", "-qdebug"};
    static const std::array<std::string_view, 4> joined{"-style=", "-stylesheet=", "-qmljsdebugger=", "-session="};
    if (arguments.empty()) return {};
    // The program name is always kept; an empty list gives an empty list.
    std::vector<std::string> left{arguments.front()};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") { // what follows is never an option
            // "--" itself is kept, so readProgramArguments still sees where the options end.
            left.insert(left.end(), arguments.begin() + std::ptrdiff_t(i), arguments.end());
            break;
        }
        std::string_view name = argument;
        // One dash is dropped, so "--style" and "-style" match the same tables; "---x" becomes
        // "--x" and matches nothing.
        if (name.starts_with("--")) name.remove_prefix(1);
        // Options that stand alone, and joined forms such as "-style=fusion" or "--style=fusion",
        // drop only their own argument.
        if (alone.contains(name) || std::ranges::any_of(joined, [&](std::string_view j) { return name.starts_with(j); }))
            continue;
        // An option that takes a value drops the next argument too: ["plenwick", "-platform",
        // "xcb", "/tmp"] leaves ["plenwick", "/tmp"].
        if (withValue.contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        left.push_back(argument);
    }
    return left;
}

// Lists only the program's own options; Qt's options are not mentioned.
std::string helpText() {
    return "Usage: plenwick [FOLDER]\n"
           "Shows what takes up the space on your disks. Given a FOLDER, scans it at once;\n"
           "when Plenwick runs already, its window scans the folder instead.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             end of options: a FOLDER that begins with \"-\" follows\n";
}

// Ends with a newline, like helpText, so both can be written to output as they are.
std::string versionText(const std::string& version) { return "Plenwick " + version + "\n"; }

} // namespace plenwick
