#pragma once
// Plenwick's own bundle, as cmake/Bundle.cmake lays it out: Plenwick.app/Contents/MacOS
// holds the programs, Contents/Info.plist describes it. Found from the running program.

#include <string>

namespace plenwick {

// The bundle the running program (main or helper) was started from: for
// …/X.app/Contents/MacOS/X the path of X.app; otherwise the program's folder.
std::string plenwickBundlePath();
// The same for a given program's path.
std::string plenwickBundleOfProgram(const std::string& executable);
// A tool of the main bundle, <bundle>/Contents/Helpers/<name>, where <bundle> is
// `runningBundle`, or the main bundle holding it when it is the login item inside
// <main>/Contents/Library/LoginItems/.
std::string plenwickBundleToolPath(const std::string& runningBundle, const std::string& name);

} // namespace plenwick
