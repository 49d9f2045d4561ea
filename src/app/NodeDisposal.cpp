#include "app/NodeDisposal.h"

#include <algorithm>
#include <span>

namespace plenwick {

void NodeDisposal::add(std::vector<NodeRef> nodes) {
    pending_.reserve(pending_.size() + nodes.size());
    for (NodeRef& node : nodes)
        if (node) pending_.push_back({std::move(node)});
}

std::size_t NodeDisposal::step(std::size_t budget) {
    std::size_t done = 0;
    while (done < budget && !pending_.empty()) {
        Pending& top = pending_.back();
        ++done;
        if (!top.checked) {
            // Held elsewhere (or in the tree), or without children: let go of at once.
            if (top.node->refCount() > 1 || top.node->childCount() == 0) {
                pending_.pop_back();
                continue;
            }
            top.checked = true;
        }
        const std::span<NodeRef> children = top.node->reorderableChildren();
        if (top.cleared < children.size()) {
            // First every child loses its parent, a budget's worth at a time.
            const std::size_t end = std::min(children.size(), top.cleared + (budget - std::min(budget, done)) + 1);
            for (; top.cleared < end; ++top.cleared, ++done)
                if (children[top.cleared] && children[top.cleared]->parent() == top.node.get())
                    children[top.cleared]->setParent(nullptr);
            continue;
        }
        if (top.next < children.size()) {
            NodeRef child = std::move(children[top.next++]);
            // A folder only this holds is taken apart in turn; anything else goes here.
            if (child && child->refCount() == 1 && child->childCount() > 0) pending_.push_back({std::move(child)});
            continue;
        }
        pending_.pop_back(); // no children left: it goes on its own
    }
    return done;
}

} // namespace plenwick
