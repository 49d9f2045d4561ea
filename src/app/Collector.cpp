/*
 * Keeps the collected nodes in the order they were added, with a pointer set that mirrors them for
 * membership tests, and with what hangs off them: the leftovers recorded per app, the queue of
 * leftover offers, the apps read for those offers keyed by path, and the apps already offered.
 * add, remove and sync update `items_` and `ids_` together and then call itemsChanged, which drops
 * leftovers and offers of nodes no longer collected and counts a version. Offers flow from
 * queueOffers through offerRead to takeFirstOffer, with pruneOfferApps keeping read apps only for
 * queued paths. Every change is reported to the shared StateChanges under its field.
 */
#include "app/Collector.h"

#include "app/NodeMapping.h"
#include "app/PathRelations.h"
#include "base/SaturatingSize.h"

#include <algorithm>

namespace plenwick {

// Adds each remnant's size to the node's own size through saturatingAdd; a node with no entry
// keeps its plain size.
std::int64_t sizeWithLeftovers(const FileNode& node, const CollectorLeftovers& leftovers) {
    std::int64_t size = node.size();
    if (leftovers.empty()) return size;
    // The map is keyed by NodeRef, so the raw node is passed through retainNode to search it.
    const auto it = leftovers.find(retainNode(const_cast<FileNode*>(&node)));
    if (it != leftovers.end())
        for (const Remnant& remnant : it->second) size = saturatingAdd(size, remnant.size);
    return size;
}

// Walks from the node itself up through every parent, so the cost is the node's depth; an empty
// collection answers at once.
bool Collector::isCollectedOrInside(const FileNode* node) const {
    if (items_.empty()) return false;
    for (const FileNode* n = node; n; n = n->parent())
        if (isCollected(n)) return true;
    return false;
}

const std::vector<Remnant>& Collector::leftoversOf(const FileNode* node) const {
    // A function-local static lets the method return a reference that outlives the call when there
    // is nothing to return.
    static const std::vector<Remnant> none;
    if (!node || leftovers_.empty()) return none;
    const auto it = leftovers_.find(retainNode(const_cast<FileNode*>(node)));
    return it == leftovers_.end() ? none : it->second;
}

// Equal vectors mean the same nodes in the same order, and then no version is counted; otherwise
// `ids_` is rebuilt before `items_` is replaced, so the two stay mirrored.
void Collector::sync(std::vector<NodeRef> nodes) {
    if (nodes == items_) return;
    ids_.clear();
    for (const NodeRef& node : nodes) ids_.insert(node.get());
    items_ = std::move(nodes);
    itemsChanged();
}

void Collector::itemsChanged() {
    changes_.touch(StateField::collector);
    // What belonged to items that left goes with them; a look at each, not at every item.
    if (std::erase_if(leftovers_, [this](const auto& item) { return !ids_.count(item.first.get()); }) > 0)
        changes_.touch(StateField::collectorLeftovers);
    // The offer field is touched whenever any offer is queued, even when none left.
    if (!offers_.empty()) {
        std::erase_if(offers_, [this](const NodeRef& node) { return !ids_.count(node.get()); });
        pruneOfferApps();
        changes_.touch(StateField::leftoverOffers);
    }
    countChange();
}

// For example, with the candidates [A, A/b, C], where A is an uncollected folder, A is added, A/b
// is skipped because A is a candidate, and C is added.
std::vector<NodeRef> Collector::add(const std::vector<NodeRef>& candidates) {
    std::unordered_set<const FileNode*> candidateIDs;
    candidateIDs.reserve(candidates.size());
    for (const NodeRef& node : candidates) candidateIDs.insert(node.get());
    const auto hasAncestorIn = [](const FileNode* node, const std::unordered_set<const FileNode*>& set) {
        for (const FileNode* n = node->parent(); n; n = n->parent())
            if (set.count(n)) return true;
        return false;
    };

    std::vector<NodeRef> added;
    std::unordered_set<const FileNode*> addedIDs;
    addedIDs.reserve(candidates.size());
    bool holdsAny = false;
    for (const NodeRef& node : candidates) {
        // `addedIDs` skips a repeat of a candidate within the same call.
        if (addedIDs.count(node.get()) || ids_.count(node.get())) continue;
        // Testing against all candidates, not only those added, skips a node below another
        // candidate whatever their order.
        if (hasAncestorIn(node.get(), ids_) || hasAncestorIn(node.get(), candidateIDs)) continue;
        addedIDs.insert(node.get());
        added.push_back(node);
        holdsAny = holdsAny || node->childCount() > 0;
    }
    // Nothing was added: no item leaves and no version is counted.
    if (added.empty()) return added;

    // Collected items inside an added folder leave; only a folder with something in it
    // can hold one, so adding files looks at no other item.
    if (holdsAny) {
        std::erase_if(items_, [&](const NodeRef& item) {
            if (!hasAncestorIn(item.get(), addedIDs)) return false;
            // `ids_` loses the item in the same step, so it keeps mirroring `items_`.
            ids_.erase(item.get());
            return true;
        });
    }
    ids_.reserve(ids_.size() + added.size());
    for (const NodeRef& node : added) ids_.insert(node.get());
    items_.insert(items_.end(), added.begin(), added.end());
    itemsChanged();
    return added;
}

void Collector::remove(const NodeRef& node) {
    if (!node || !isCollected(node.get())) return;
    // `ids_` mirrors `items_`, so the find is certain to succeed once isCollected holds.
    items_.erase(std::find(items_.begin(), items_.end(), node));
    ids_.erase(node.get());
    itemsChanged();
}

// Only app nodes are queued, and `offeredApps_` keeps an app from being offered again when it is
// collected once more.
std::vector<NodeRef> Collector::queueOffers(const std::vector<NodeRef>& added) {
    std::vector<NodeRef> queued;
    for (const NodeRef& node : added) {
        if (!isAppNode(*node) || offeredApps_.count(node)) continue;
        offeredApps_.insert(node);
        offers_.push_back(node);
        queued.push_back(node);
        changes_.touch(StateField::leftoverOffers);
    }
    return queued;
}

NodeRef Collector::takeFirstOffer() {
    if (offers_.empty()) return {};
    NodeRef first = std::move(offers_.front());
    offers_.erase(offers_.begin());
    // Drops the read app of the taken offer unless another queued offer has the same path.
    pruneOfferApps();
    changes_.touch(StateField::leftoverOffers);
    return first;
}

const AppInfo* Collector::offeredApp(const FileNode* node) const {
    if (!node || offerApps_.empty()) return nullptr;
    const auto it = offerApps_.find(node->url());
    return it == offerApps_.end() ? nullptr : &it->second;
}

void Collector::offerRead(const std::string& path, std::optional<AppInfo> app) {
    const auto offered = [&path](const NodeRef& node) { return node->url() == path; };
    // A result for a path with no queued offer, for example one already taken, is ignored.
    if (std::none_of(offers_.begin(), offers_.end(), offered)) return;
    if (app) offerApps_.insert_or_assign(path, std::move(*app));
    else std::erase_if(offers_, offered);
    changes_.touch(StateField::leftoverOffers);
}

void Collector::pruneOfferApps() {
    if (offerApps_.empty()) return;
    std::unordered_set<std::string> paths;
    for (const NodeRef& node : offers_) paths.insert(node->url());
    std::erase_if(offerApps_, [&paths](const auto& entry) { return !paths.count(entry.first); });
}

void Collector::setLeftovers(const NodeRef& app, std::vector<Remnant> outside) {
    auto leftovers = leftovers_;
    if (outside.empty())
        leftovers.erase(app);
    else
        leftovers[app] = std::move(outside);
    changes_.assign(leftovers_, std::move(leftovers), StateField::collectorLeftovers);
}

void Collector::countChange() {
    ++version_;
    changes_.touch(StateField::collectorVersion);
}

void Collector::setTrashing(bool trashing) { changes_.assign(trashing_, trashing, StateField::collectorTrashing); }

// Items with no counterpart are left out of `kept`; `moved` records only the items whose node
// changed.
void Collector::remap(const NodeMapping& mapping) {
    std::unordered_map<NodeRef, NodeRef> moved; // old item → its counterpart
    std::vector<NodeRef> kept;
    for (const NodeRef& item : items_) {
        NodeRef mapped = mapping.counterpart(item);
        if (!mapped) continue;
        if (mapped != item) moved.emplace(item, mapped);
        kept.push_back(std::move(mapped));
    }
    if (!moved.empty()) {
        auto leftovers = leftovers_;
        for (const auto& [from, to] : moved) {
            // extract gives an empty handle when the item had no leftovers; entries of items that
            // are gone stay here, and sync removes them.
            auto entry = leftovers.extract(from);
            if (!entry.empty()) leftovers.emplace(to, std::move(entry.mapped()));
        }
        changes_.assign(leftovers_, std::move(leftovers), StateField::collectorLeftovers);
        bool offersMoved = false;
        // Offers of moved items are repointed; offers of items that are gone are removed later in
        // sync.
        for (NodeRef& offer : offers_)
            if (const auto it = moved.find(offer); it != moved.end()) {
                offer = it->second;
                offersMoved = true;
            }
        if (offersMoved) {
            pruneOfferApps();
            changes_.touch(StateField::leftoverOffers);
        }
    }
    NodeSet offered;
    for (const NodeRef& app : offeredApps_)
        if (NodeRef mapped = mapping.counterpart(app)) offered.insert(std::move(mapped));
    offeredApps_ = std::move(offered);
    // Runs last, so that itemsChanged works on the leftovers and offers that were already moved.
    sync(std::move(kept));
}

} // namespace plenwick
