#include "app/CollectorEdits.h"

#include "app/PathRelations.h"
#include "app/Preferences.h"
#include "app/ScanResults.h"
#include "base/PathNames.h"
#include "platform/TrashFolders.h"
#include "apps/AppReadInBackground.h"
#include "runtime/GuiThread.h"

#include <algorithm>

namespace plenwick {

void CollectorEdits::addToCollector(const std::vector<NodeRef>& nodes) {
    assertGuiThread();
    if (!results_.root()) return;
    std::vector<NodeRef> candidates = results_.nodesBelowRoot(nodes);
    // The Trash's own folders cannot be collected: moving them would break the Trash.
    std::erase_if(candidates, [](const NodeRef& node) { return isPartOfUsersTrash(node->url()); });
    if (candidates.empty()) return;
    StateChanges::Operation op(changes_);
    const std::vector<NodeRef> added = collector_.add(candidates);
    if (added.empty() || !offerLeftoversSetting()) return;
    for (const NodeRef& app : collector_.queueOffers(added)) readOfferedApp(app->url());
}

void CollectorEdits::readOfferedApp(std::string path) {
    // The offer names the app as it names itself: read in the background, the offer
    // waits for it.
    readAppInBackground(
        *environment_.userInitiated, &lifetime_, path, stop_.get_token(),
        [this, path](std::optional<AppInfo> app) {
            StateChanges::Operation op(changes_);
            collector_.offerRead(path, std::move(app));
        },
        environment_.trash.readApp);
}

void CollectorEdits::removeFromCollector(const NodeRef& node) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    collector_.remove(node);
}

void CollectorEdits::syncCollector(std::vector<NodeRef> nodes) {
    StateChanges::Operation op(changes_);
    collector_.sync(std::move(nodes));
}

bool CollectorEdits::offerLeftoversSetting() const { return offerLeftoversOnCollect(*environment_.preferences); }

void CollectorEdits::acceptLeftovers(const std::vector<Remnant>& remnants, const NodeRef& app) {
    assertGuiThread();
    if (!results_.root() || !app || !results_.isInsideTree(app.get()) || !collector_.isCollected(app.get())) return;
    StateChanges::Operation op(changes_);
    const std::string rootPath = normalizedPathOrSelf(results_.root()->url());
    std::vector<NodeRef> inTree;
    std::vector<Remnant> outside;
    for (const Remnant& remnant : remnants) {
        // The scanned folder itself, or a folder holding it, never goes with an app.
        if (isAtOrInsideFolder(rootPath, normalizedPathOrSelf(remnant.url))) continue;
        NodeRef node = results_.nodeForURL(remnant.url);
        if (node && node->parent())
            inTree.push_back(std::move(node));
        else
            outside.push_back(remnant);
    }
    collector_.setLeftovers(app, std::move(outside));
    addToCollector(inTree);
    collector_.countChange();
}

} // namespace plenwick
