#pragma once
// Detached subtrees let go of a little at a time. The last reference to a subtree
// frees all of it at once, and nodes are let go of on the GUI thread: a rescanned
// folder of a million files took a tenth of a second there. Here the nodes go one
// by one, children before their folder, at most a budget of them a step, so that
// the work spreads over turns of the event loop. A node someone else still holds is
// only let go of, as the last reference would: it stays with its children, its
// parent cleared. Before a folder's children are taken out they lose their parent,
// so that no node ever points at one that went.

#include "scanner/FileNode.h"

#include <cstddef>
#include <vector>

namespace plenwick {

class NodeDisposal {
public:
    void add(std::vector<NodeRef> nodes);
    // Lets go of up to about `budget` nodes (a folder's children losing their parent
    // count each); returns how many it went through.
    std::size_t step(std::size_t budget);
    bool empty() const noexcept { return pending_.empty(); }

private:
    struct Pending {
        NodeRef node;
        bool checked = false;    // held by this alone, with children
        std::size_t cleared = 0; // children that lost their parent so far
        std::size_t next = 0;    // its first child not taken out yet
    };
    std::vector<Pending> pending_;
};

} // namespace plenwick
