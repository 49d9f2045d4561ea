#include "outline/OutlineWalks.h"

#include "outline/CanonicalNames.h"
#include "scanner/FileTreeLock.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <utility>

namespace plenwick {

namespace {

// A node kept by a walk: its size when it was met, and where in the walk.
struct Candidate {
    std::int64_t size;
    WalkOrder order;
    NodeRef node;
};

// Larger first; of equal sizes the one met first in the walk.
bool ranksBefore(const Candidate& a, const Candidate& b) noexcept {
    return a.size != b.size ? a.size > b.size : a.order < b.order;
}

// At most `limit` nodes, the first `limit` by ranksBefore of those offered, as a heap
// whose front is the last of them.
class BoundedHeap {
public:
    BoundedHeap(int limit, std::vector<NodeRef>& retired)
        : limit_(static_cast<std::size_t>(std::max(limit, 0))), retired_(&retired) {
        nodes_.reserve(std::min<std::size_t>(limit_, 4096));
    }
    bool isFull() const noexcept { return nodes_.size() >= limit_; }
    // Whether a full heap would take nothing of this size or smaller met later.
    bool rejects(std::int64_t size) const noexcept {
        return isFull() && (limit_ == 0 || size <= nodes_.front().size);
    }
    void offer(FileNode* node, WalkOrder order) {
        if (limit_ == 0) return;
        Candidate candidate{node->size(), order, {}};
        if (nodes_.size() < limit_) {
            candidate.node = retainNode(node);
            nodes_.push_back(std::move(candidate));
            std::push_heap(nodes_.begin(), nodes_.end(), ranksBefore);
            return;
        }
        if (!ranksBefore(candidate, nodes_.front())) return;
        candidate.node = retainNode(node);
        std::pop_heap(nodes_.begin(), nodes_.end(), ranksBefore);
        retired_->push_back(std::move(nodes_.back().node));
        nodes_.back() = std::move(candidate);
        std::push_heap(nodes_.begin(), nodes_.end(), ranksBefore);
    }
    std::vector<Candidate> take() { return std::move(nodes_); }

private:
    std::size_t limit_;
    std::vector<Candidate> nodes_;
    std::vector<NodeRef>* retired_;
};

// The candidates in the final order: size descending, then names by the code points
// of their canonical composition, then as met in the walk.
std::vector<NodeRef> finalOrder(std::vector<Candidate> candidates) {
    struct Keyed {
        Candidate candidate;
        std::string name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(candidates.size());
    {
        // The names are copied under the lock and composed after it: composing long
        // names would keep an edit waiting.
        FileTreeLock::ReadGuard lock;
        for (Candidate& candidate : candidates) {
            std::string name(candidate.node->name());
            keyed.push_back({std::move(candidate), std::move(name)});
        }
    }
    for (Keyed& k : keyed) k.name = canonicalName(k.name);
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.candidate.size != b.candidate.size) return a.candidate.size > b.candidate.size;
        if (a.name != b.name) return a.name < b.name;
        return a.candidate.order < b.candidate.order;
    });
    std::vector<NodeRef> nodes;
    nodes.reserve(keyed.size());
    for (Keyed& k : keyed) nodes.push_back(std::move(k.candidate.node));
    return nodes;
}

// One thread's part of a search, on a cache line of its own.
struct alignas(64) SearchPart {
    explicit SearchPart(int cap) : heap(cap, retired) {}
    std::vector<NodeRef> retired;
    BoundedHeap heap;
    std::int64_t matches = 0;
};

// The first `limit` of every thread's first `limit` are the first `limit` of all.
void keepFirst(std::vector<Candidate>& found, int limit, std::vector<NodeRef>& retired) {
    const std::size_t kept = static_cast<std::size_t>(std::max(limit, 0));
    if (found.size() <= kept) return;
    std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(), ranksBefore);
    for (std::size_t i = kept; i < found.size(); ++i) retired.push_back(std::move(found[i].node));
    found.resize(kept);
}

} // namespace

void sortBySizeThenName(std::vector<NodeRef>& nodes) {
    std::vector<Candidate> candidates;
    candidates.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) candidates.push_back({nodes[i]->size(), i, std::move(nodes[i])});
    nodes = finalOrder(std::move(candidates));
}

OutlineWalkResult largestFiles(const NodeRef& root, int limit, std::stop_token stop, const WalkSpread& spread) {
    OutlineWalkResult result;
    if (!root || limit <= 0) return result;
    std::deque<SearchPart> parts; // in place: each heap refers to its part's list
    for (unsigned i = 0; i < spread.resolvedThreads(); ++i) parts.emplace_back(limit);
    const FileNode* const rootNode = root.get();
    auto gather = [&] {
        std::vector<Candidate> found;
        for (SearchPart& part : parts) {
            std::vector<Candidate> kept = part.heap.take();
            std::move(kept.begin(), kept.end(), std::back_inserter(found));
            std::move(part.retired.begin(), part.retired.end(), std::back_inserter(result.retired));
        }
        keepFirst(found, limit, result.retired);
        result.nodes = finalOrder(std::move(found));
    };
    try {
        walkTreeInParallel(root, std::move(stop), result.retired, FileTreeLock::shared(), spread,
                           [&](unsigned thread, FileNode& node, WalkOrder order) {
                               if (&node == rootNode && node.isContainer()) return true;
                               BoundedHeap& heap = parts[thread].heap;
                               // A folder's size is the total of its contents: nothing
                               // inside can be larger.
                               if (heap.rejects(node.size())) return false;
                               switch (node.kind()) {
                               case FileNode::Kind::directory: return true;
                               case FileNode::Kind::inaccessible: return false;
                               default: heap.offer(&node, order); return false;
                               }
                           });
    } catch (...) {
        gather();
        throw;
    }
    gather();
    return result;
}

OutlineSearchResult searchNodesByName(std::string_view query, const NodeRef& root, int cap,
                                      const TextFolding* folding, std::stop_token stop, const WalkSpread& spread) {
    OutlineSearchResult result;
    const OutlineNameMatcher matcher(query, folding);
    if (!root || matcher.query().empty()) return result;
    std::deque<SearchPart> parts; // in place: each heap refers to its part's list
    for (unsigned i = 0; i < spread.resolvedThreads(); ++i) parts.emplace_back(cap);
    const FileNode* const rootNode = root.get();
    // Whatever the threads gathered counts, also when the walk stopped or failed.
    auto gather = [&] {
        std::vector<Candidate> found;
        for (SearchPart& part : parts) {
            result.totalMatches += part.matches;
            std::vector<Candidate> kept = part.heap.take();
            std::move(kept.begin(), kept.end(), std::back_inserter(found));
            std::move(part.retired.begin(), part.retired.end(), std::back_inserter(result.retired));
        }
        keepFirst(found, cap, result.retired);
        result.nodes = finalOrder(std::move(found));
    };
    try {
        walkTreeInParallel(root, std::move(stop), result.retired, FileTreeLock::shared(), spread,
                           [&](unsigned thread, FileNode& node, WalkOrder order) {
                               if (&node == rootNode || !matcher.matches(node.name())) return;
                               SearchPart& part = parts[thread];
                               ++part.matches;
                               part.heap.offer(&node, order);
                           });
    } catch (...) {
        gather();
        throw;
    }
    gather();
    return result;
}

} // namespace plenwick
