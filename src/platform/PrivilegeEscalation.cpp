/*
 * Builds pkexec's argument list: the program's path first, then its arguments unchanged and in
 * order.
 */
#include "platform/PrivilegeEscalation.h"

namespace plenwick {

std::vector<std::string> elevatedProgramArguments(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

} // namespace plenwick
