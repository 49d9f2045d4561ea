#include "scanner/ParallelTreeWalk.h"

#include "base/ProcessorCount.h"

namespace plenwick {

unsigned WalkSpread::resolvedThreads() const noexcept { return threads > 0 ? threads : availableProcessors(); }

bool cutTree(const NodeRef& root, std::size_t pieceNodes, std::stop_token stop, FileTreeLock& lock,
             TreePieces& cut) {
    using Kind = TreePieces::Piece::Kind;
    // The walk's own stack, as one thread would walk: entries below `owned` hold a
    // reference, taken when they outlived a batch; a popped one hands it to `starts`.
    std::vector<FileNode*> stack;
    stack.push_back(retainNode(root.get()).release());
    std::size_t owned = 1;
    auto startOf = [&](FileNode* node) {
        if (stack.size() < owned) owned = stack.size();
        else node->retain();
        cut.starts.emplace_back(node);
    };
    // The run of whole subtrees being gathered into one piece, and its weight.
    std::size_t runBegin = 0, runWeight = 0;
    auto closeRun = [&] {
        if (runWeight == 0) return;
        cut.pieces.push_back({static_cast<std::uint32_t>(runBegin), static_cast<std::uint32_t>(cut.starts.size()),
                              Kind::run});
        runWeight = 0;
    };

    while (!stack.empty()) {
        if (stop.stop_requested()) {
            for (std::size_t i = 0; i < owned; ++i) cut.starts.emplace_back(stack[i]);
            return false;
        }
        FileTreeLock::ReadGuard guard(lock);
        for (std::size_t handled = 0; handled < kTreeWalkBatch && !stack.empty(); ++handled) {
            FileNode* node = stack.back();
            stack.pop_back();
            const std::size_t weight = pieceWeight(*node);
            if (node->childCount() > 0 && weight > pieceNodes) {
                // Too large for one piece: its own visit, then its children cut in turn.
                closeRun();
                startOf(node);
                cut.pieces.push_back({static_cast<std::uint32_t>(cut.starts.size() - 1),
                                      static_cast<std::uint32_t>(cut.starts.size()), Kind::alone});
                for (const NodeRef& child : node->children()) {
                    __builtin_prefetch(child.get());
                    stack.push_back(child.get());
                }
                continue;
            }
            if (runWeight > 0 && runWeight + weight > pieceNodes) closeRun();
            if (runWeight == 0) runBegin = cut.starts.size();
            startOf(node);
            runWeight += weight;
        }
        // The tree may change once the lock is released: keep what is left alive.
        for (std::size_t i = owned; i < stack.size(); ++i) stack[i]->retain();
        owned = stack.size();
    }
    closeRun();
    return true;
}

} // namespace plenwick
