// Plenwick: the disk-space analyser's main program.

#include "mainprogram/ProgramArguments.h"
#include "mainprogram/PlenwickApp.h"
#include "shell/AppIcon.h"
#include "shell/IconTheme.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Answers help and version, or tells a misuse; nothing when the program is to run.
std::optional<int> answerProgramArguments(const plenwick::ProgramArguments& line) {
    using Request = plenwick::ProgramArguments::Request;
    switch (line.request) {
    case Request::run: return std::nullopt;
    case Request::help: std::fputs(plenwick::helpText().c_str(), stdout); return 0;
    case Request::version: std::fputs(plenwick::versionText(PLENWICK_VERSION).c_str(), stdout); return 0;
    case Request::misuse: std::fprintf(stderr, "%s\n%s\n", line.error.c_str(), plenwick::misuseHint); return 2;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Help, version and a misuse need neither the display nor a running copy: answered
    // before the application object, which aborts where no display is reachable.
    const std::vector<std::string> given(argv, argv + argc);
    if (std::optional<int> answered =
            answerProgramArguments(plenwick::readProgramArguments(plenwick::withoutQtOptions(given))))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tarnwell"));
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Plenwick"));
    // The desktop entry the windows belong to (their application ID on Wayland), so the
    // task bar shows them under Plenwick's name and icon.
    QApplication::setDesktopFileName(QStringLiteral("tarnwell.Plenwick"));
    plenwick::useDefaultIconThemeWhereNoneIsSet();
    QApplication::setWindowIcon(plenwick::applicationIcon());

    // Qt has taken its own options out of argv; what is left is ours, as raw bytes (read
    // again: an option of Qt's that this Qt doesn't take is told as a misuse here).
    const plenwick::ProgramArguments line = plenwick::readProgramArguments(std::vector<std::string>(argv, argv + argc));
    if (std::optional<int> answered = answerProgramArguments(line)) return *answered;
    std::vector<std::string> arguments{argv[0]};
    if (line.folder) arguments.push_back(*line.folder);

    plenwick::PlenwickApp program;
    // One running copy: a second launch hands its folder to the first and ends.
    switch (program.claimOrHandOff(arguments)) {
    case plenwick::PlenwickApp::Launch::first: break;
    case plenwick::PlenwickApp::Launch::handedOff: return 0;
    case plenwick::PlenwickApp::Launch::unanswered:
        std::fprintf(stderr, "Plenwick is running already but did not answer; it comes forward once it is free.\n");
        return 1;
    }
    program.showMainWindow();
    program.openArguments(arguments);
    program.exitProcess(app.exec());
}
