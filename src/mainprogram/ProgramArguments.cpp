#include "mainprogram/ProgramArguments.h"

namespace plenwick {

namespace {

bool isHelp(const std::string& argument) { return argument == "-h" || argument == "--help"; }

} // namespace

ProgramArguments readProgramArguments(const std::vector<std::string>& arguments) {
    ProgramArguments line;
    std::optional<std::string> misuse;
    bool options = true;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && isHelp(argument)) return {ProgramArguments::Request::help, std::nullopt, {}};
        if (options && argument == "--version") return {ProgramArguments::Request::version, std::nullopt, {}};
        if (misuse) continue; // help or version may still come
        if (options && !argument.empty() && argument.front() == '-') {
            misuse = "plenwick: unknown option “" + argument + "”";
        } else if (argument.empty()) {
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

bool asksForHelpOrVersion(const std::vector<std::string>& arguments) {
    const ProgramArguments::Request request = readProgramArguments(arguments).request;
    return request == ProgramArguments::Request::help || request == ProgramArguments::Request::version;
}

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

std::string versionText(const std::string& version) { return "Plenwick " + version + "\n"; }

} // namespace plenwick
