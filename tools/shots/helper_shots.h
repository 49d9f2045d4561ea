#pragma once
// The helper's screens (its tray menu in its states and its leftovers window) and the
// main program's settings window, each handed to `save` with its name.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plenwick {

class UninstallSession;

// Each of `leftoverSessions` makes an after-trash session whose search has found
// leftovers; its window is saved as "helper-leftovers" followed by the session's suffix.
void shootHelper(const std::function<void(const QString&, QWidget&)>& save,
                 const std::vector<std::pair<QString, std::function<std::shared_ptr<UninstallSession>()>>>& leftoverSessions);
void shootSettings(const std::function<void(const QString&, QWidget&)>& save);

} // namespace plenwick
