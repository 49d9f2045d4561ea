#include "app/CollectorEdits.h"

#include "app/PathRelations.h"
#include "app/Preferences.h"
#include "app/ScanResults.h"
#include "base/Descriptor.h"
#include "base/DesktopPlaces.h"
#include "base/LongPaths.h"
#include "base/PathNames.h"
#include "platform/TrashFolders.h"
#include "apps/AppReadInBackground.h"
#include "runtime/GuiThread.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {

namespace {

// Whether each of `nodes` is part of the user's Trash, as isPartOfUsersTrash answers
// for its path, with each folder holding them looked at once rather than every name
// of every path: what lies in a folder that is part of a Trash is part of it too; in
// any other folder only an item that is itself a Trash folder is: a mount's, known by
// its name and then looked at in full, or the home Trash, the same folder on disk.
std::vector<bool> partsOfUsersTrash(const std::vector<NodeRef>& nodes) {
    struct Folder {
        Descriptor fd;         // none when the folder cannot be opened or found
        bool inTrash = false;
    };
    std::unordered_map<std::string, Folder> folders;
    // The folders by the node that holds the items, so that items of one folder make
    // its path once.
    std::unordered_map<const FileNode*, Folder*> folderOfParent;
    std::optional<struct stat> home;
    bool homeRead = false;
    std::vector<bool> parts(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FileNode* parentNode = nodes[i]->parent();
        const auto known = parentNode ? folderOfParent.find(parentNode) : folderOfParent.end();
        std::string name, parent;
        Folder* found = nullptr;
        bool added = false;
        if (known != folderOfParent.end() && !nodes[i]->name().empty() && nodes[i]->name().find('/') == std::string_view::npos) {
            name = nodes[i]->name();
            if (name == "." || name == "..") continue;
            if (isMountTrashName(name)) {
                parts[i] = isPartOfUsersTrash(nodes[i]->url());
                continue;
            }
            found = known->second;
        } else {
            const std::string path = nodes[i]->url();
            const std::string_view trimmed = withoutTrailingSlashes(path);
            name = lastPathComponent(trimmed);
            if (trimmed.empty() || trimmed[0] != '/' || name.empty() || name == "." || name == "..") continue;
            if (isMountTrashName(name)) {
                parts[i] = isPartOfUsersTrash(path);
                continue;
            }
            parent = parentPath(trimmed);
            auto [at, isNew] = folders.try_emplace(parent);
            found = &at->second;
            added = isNew;
            // Only where the item's name is its path's last component does its node stand for the folder.
            if (parentNode && name == nodes[i]->name()) folderOfParent.emplace(parentNode, found);
        }
        Folder& folder = *found;
        if (added) {
            Descriptor fd(openFolderAnyLength(parent));
            const std::optional<std::string> real = fd ? pathOfOpenFolder(fd.get()) : std::nullopt;
            if (real) {
                folder.inTrash = isPartOfTrash(*real, DesktopPlaces::fromEnvironment().homeTrash());
                folder.fd = std::move(fd);
            }
        }
        if (!folder.fd) continue; // gone: nothing there to keep
        if (folder.inTrash) {
            parts[i] = true;
            continue;
        }
        // Only a folder can be the home Trash.
        const FileNode::Kind kind = nodes[i]->kind();
        if (kind == FileNode::Kind::file || kind == FileNode::Kind::symlink) continue;
        if (!homeRead) {
            homeRead = true;
            struct stat st {};
            const std::string homeTrash = DesktopPlaces::fromEnvironment().homeTrash();
            if (!homeTrash.empty() && ::stat(homeTrash.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) home = st;
        }
        struct stat st {};
        parts[i] = home && ::fstatat(folder.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   st.st_dev == home->st_dev && st.st_ino == home->st_ino;
    }
    return parts;
}

} // namespace

void CollectorEdits::addToCollector(const std::vector<NodeRef>& nodes) {
    assertGuiThread();
    if (!results_.root()) return;
    std::vector<NodeRef> candidates = results_.nodesBelowRoot(nodes);
    // The Trash's own folders cannot be collected: moving them would break the Trash.
    const std::vector<bool> inTrash = partsOfUsersTrash(candidates);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!inTrash[i]) candidates[kept++] = std::move(candidates[i]);
    candidates.resize(kept);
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
