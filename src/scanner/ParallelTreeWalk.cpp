#include "scanner/ParallelTreeWalk.h"

#include "base/ProcessorCount.h"

#include <algorithm>

namespace plenwick {

unsigned WalkSpread::resolvedThreads() const noexcept { return threads > 0 ? threads : availableProcessors(); }

bool cutTree(const NodeRef& root, std::size_t pieceNodes, std::stop_token stop, FileTreeLock& lock,
             TreePieces& cut, std::vector<NodeRef>& held) {
    using Kind = TreePieces::Piece::Kind;
    // The folders being cut, each with how many of its children (from the first) are
    // still to be handled; their pieces of their own hold them.
    struct Frame {
        FileNode* node;
        std::size_t left;
    };
    std::vector<Frame> frames;

    FileTreeLock::ReadGuard guard(lock);
    cut.writes = lock.writes();
    cut.pieces.push_back({root, 0, 0, Kind::alone});
    frames.push_back({root.get(), root->childCount()});
    std::size_t looked = 0; // nodes looked at in this hold of the lock
    while (!frames.empty()) {
        if (looked >= kTreeWalkBatch) {
            lock.unlockRead();
            looked = 0;
            const bool stopped = stop.stop_requested();
            lock.lockRead();
            if (stopped) {
                for (TreePieces::Piece& piece : cut.pieces) held.push_back(std::move(piece.node));
                cut.pieces.clear();
                return false;
            }
            if (lock.writes() != cut.writes) {
                // The tree changed: what is cut may not fit together any more.
                for (std::size_t i = 1; i < cut.pieces.size(); ++i) held.push_back(std::move(cut.pieces[i].node));
                cut.pieces.resize(1);
                cut.pieces.front().kind = Kind::whole;
                cut.children.clear();
                return true;
            }
        }
        Frame& frame = frames.back();
        if (frame.left == 0) {
            frames.pop_back();
            continue;
        }
        FileNode* parent = frame.node;
        const auto children = parent->children();
        // The children are handled from the last to the first, as the walk visits them.
        FileNode* last = children[frame.left - 1].get();
        ++looked;
        if (last->childCount() > 0 && pieceWeight(*last) > pieceNodes) {
            // Too large for one piece: its own visit, then its children cut in turn.
            cut.pieces.push_back({retainNode(last), 0, 0, Kind::alone});
            --frame.left;
            frames.push_back({last, last->childCount()});
            continue;
        }
        // A run of smaller children, up to a piece's worth.
        const std::size_t end = frame.left;
        std::size_t weight = pieceWeight(*last);
        --frame.left;
        while (frame.left > 0 && looked < kTreeWalkBatch) {
            // Reading each child is bound by memory latency: fetch those ahead.
            if (frame.left > 16) __builtin_prefetch(children[frame.left - 17].get());
            const FileNode& child = *children[frame.left - 1];
            const std::size_t more = pieceWeight(child);
            if (weight + more > pieceNodes || (child.childCount() > 0 && more > pieceNodes)) break;
            ++looked;
            weight += more;
            --frame.left;
        }
        const auto begin = static_cast<std::uint32_t>(cut.children.size());
        for (std::size_t i = frame.left; i < end; ++i) cut.children.push_back(children[i].get());
        cut.pieces.push_back({retainNode(parent), begin, static_cast<std::uint32_t>(cut.children.size()), Kind::children});
    }
    return true;
}

namespace detail {

void pushPieceChildren(const TreePieces& cut, const TreePieces::Piece& piece, FileTreeLock& lock, PieceStack& stack) {
    if (lock.writes() == cut.writes) {
        for (std::uint32_t i = piece.begin; i < piece.end; ++i) stack.push(cut.children[i]);
        return;
    }
    // Compared by address only: a child that left the folder may be gone.
    std::vector<const FileNode*> were(cut.children.begin() + piece.begin, cut.children.begin() + piece.end);
    std::sort(were.begin(), were.end());
    for (const NodeRef& child : piece.node->children())
        if (std::binary_search(were.begin(), were.end(), child.get())) stack.push(child.get());
}

} // namespace detail

} // namespace plenwick
