/*
 * Finds the main program's bundle, turns it into a detached launch command, and asks running
 * copies to quit. mainAppURL reads the running bundle's Info.plist. A helper identifier walks up
 * to its enclosing .app, and the main identifier returns the bundle itself. Anything else falls
 * back to the registry's copy outside the Trash. openMainApp requests activation of the main app
 * ID and hands the launch to requestActivation as its callback.
 */
#include "helper/MainProgramLink.h"

#include "base/PathNames.h"
#include "platform/AppActivation.h"
#include "platform/TrashName.h"
#include "apps/BundleApp.h"
#include "apps/AppInfo.h"
#include "apps/PropertyList.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace plenwick {

namespace {
// The main program's app ID: its desktop file ID and bus name.
constexpr const char* mainAppID = "tarnwell.Plenwick";
constexpr const char* helperAppID = "tarnwell.Plenwick.Helper";

void launchDetached(const ProgramLaunch& launch) {
    QStringList arguments;
    for (const std::string& argument : launch.arguments)
        arguments << QFile::decodeName(QByteArray::fromStdString(argument));
    QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(launch.program)), arguments);
}
} // namespace

std::optional<std::string> mainAppURL(const std::string& runningBundle, const AppRegistry& registry) {
    const std::optional<PlistDictionary> info = readInfoPlist(runningBundle);
    const std::string* id = info ? plistString(*info, "CFBundleIdentifier") : nullptr;
    if (id && *id == helperAppID) {
        std::string enclosing = runningBundle;
        // Four parents of <main>.app/Contents/Library/LoginItems/PlenwickHelper.app give
        // <main>.app; a result without the app extension falls through to the later cases.
        for (int i = 0; i < 4; ++i) enclosing = parentPath(enclosing);
        if (nameExtension(lastPathComponent(enclosing)) == "app") return enclosing;
    }
    if (id && *id == mainAppID) return runningBundle;
    return applicationURLOutsideTrash(registry, mainAppID);
}

std::optional<std::string> plenwickBundleProgram(const std::string& bundle) {
    const std::optional<PlistDictionary> info = readInfoPlist(bundle);
    const std::string* name = info ? plistString(*info, "CFBundleExecutable") : nullptr;
    // A missing, empty or slash-containing executable name yields nothing, so the path can't leave
    // Contents/MacOS.
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    return appendingPathComponent(appendingPathComponent(bundle, "Contents/MacOS"), *name);
}

std::optional<ProgramLaunch> mainAppLaunch(const std::string& mainApp) {
    // The '--' keeps a path beginning with '-' from being read as a gio option.
    if (nameExtension(lastPathComponent(mainApp)) == "desktop") return ProgramLaunch{"gio", {"launch", "--", mainApp}};
    if (const auto executable = plenwickBundleProgram(mainApp)) return ProgramLaunch{*executable, {}};
    return std::nullopt;
}

void openMainApp(const std::optional<std::string>& mainApp, std::function<void(const ProgramLaunch&)> launch) {
    if (!mainApp) return;
    // With no launcher given, a detached QProcess starts the program.
    if (!launch) launch = launchDetached;
    // A running copy is brought forward rather than started again.
    requestActivation(QString::fromLatin1(mainAppID), [app = *mainApp, launch] {
        if (const auto start = mainAppLaunch(app)) launch(*start);
    });
}

void quitMainApp(RunningApps& runningApps) {
    for (const RunningApp& app : runningApps.instances(mainAppID)) runningApps.terminate(app);
}

} // namespace plenwick
