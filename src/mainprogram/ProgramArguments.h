#pragma once
// What the program's command line asks for: `plenwick [FOLDER]`, or its help or
// version. Read before anything else runs, so that neither answer opens a window or
// reaches a running copy. An argument that begins with "-" is an option, never a
// folder: "--" ends the options, and "./-x" names a folder called "-x".

#include <optional>
#include <string>
#include <vector>

namespace plenwick {

struct ProgramArguments {
    enum class Request {
        run,     // run (or hand `folder` to the running copy)
        help,    // print helpText() on standard output and end with 0
        version, // print versionText() on standard output and end with 0
        misuse,  // print `error` and the hint on standard error and end with 2
    };
    Request request = Request::run;
    std::optional<std::string> folder; // the folder to scan; none: none named
    std::string error;                 // for misuse: what is wrong, one line
};

// `arguments` as main receives them, program name first; raw bytes. Help and version
// are asked for by "-h"/"--help" and "--version" anywhere before "--", and win over
// any mistake; an unknown option or a second folder is a misuse. An empty argument
// names no folder.
ProgramArguments readProgramArguments(const std::vector<std::string>& arguments);

// `arguments` without Qt's own options ("-platform xcb", "-style fusion", "--reverse",
// …), as the application object takes them out. The application object needs the
// display and aborts without one, so the command line is read without them first:
// help, version and a misuse are answered before it exists. An option of Qt's that
// takes a value but stands last is left in, as Qt leaves it.
std::vector<std::string> withoutQtOptions(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText(const std::string& version);
// The line after a misuse's error.
inline constexpr const char* misuseHint = "Try “plenwick --help” for more information.";

} // namespace plenwick
