#include "scanner/ParallelTreeWalk.h"

#include "base/ProcessorCount.h"

#include <algorithm>
#include <atomic>

namespace plenwick {

unsigned WalkSpread::resolvedThreads() const noexcept { return threads > 0 ? threads : availableProcessors(); }

namespace {

// What the cut needs of a child: its weight, and whether it has children.
struct ChildWeight {
    std::size_t weight;
    bool holdsChildren;
};

ChildWeight childWeight(const FileNode& child) noexcept { return {pieceWeight(child), child.childCount() > 0}; }

// A folder being cut, with how many of its children (from the first) are still to
// be handled; its piece of its own holds it. The children of a large folder are
// weighed at once on every thread, each one bit for having children and 31 for its
// weight; those of others as the cut comes to them.
struct Frame {
    FileNode* node;
    std::size_t left;
    std::vector<std::uint32_t> weights;

    ChildWeight weightOf(std::size_t i) const noexcept {
        if (weights.empty()) return childWeight(*node->children()[i]);
        return {weights[i] & 0x7FFFFFFFu, (weights[i] >> 31) != 0};
    }
};

// A folder with this many children or more is weighed on every thread.
constexpr std::size_t kWeighedTogether = 4 * kTreeWalkBatch;

// The frame of `node`, called under the read lock. A large folder's children are
// weighed on every thread, a chunk at a time, each chunk under a hold of the read lock
// of its own (the caller's is let go meanwhile), so that a tree edit waits for one
// chunk at most and no thread waits for the others between chunks; false when the
// tree changed meanwhile (the frame is then of no use). `node` is held by the caller.
bool frameOf(FileNode* node, FileTreeLock& lock, unsigned long long writes, Frame& frame) {
    frame = Frame{node, node->childCount(), {}};
    if (frame.left < kWeighedTogether) return true;
    frame.weights.resize(frame.left);
    constexpr std::size_t chunk = 2048;
    const std::size_t chunks = (frame.left + chunk - 1) / chunk;
    std::atomic<bool> changed{false};
    struct Relock {
        FileTreeLock& lock;
        ~Relock() { lock.lockRead(); }
    };
    {
        lock.unlockRead();
        Relock relock{lock};
        parallelFor(chunks, [&](std::size_t c) {
            if (changed.load(std::memory_order_relaxed)) return;
            FileTreeLock::ReadGuard guard(lock);
            if (lock.writes() != writes) {
                changed.store(true, std::memory_order_relaxed);
                return;
            }
            const auto children = node->children();
            const std::size_t begin = c * chunk, end = std::min(frame.weights.size(), begin + chunk);
            for (std::size_t i = begin; i < end; ++i) {
                if (i + 16 < end) __builtin_prefetch(children[i + 16].get());
                const ChildWeight w = childWeight(*children[i]);
                frame.weights[i] = static_cast<std::uint32_t>(std::min<std::size_t>(w.weight, 0x7FFFFFFFu)) |
                                   (w.holdsChildren ? 0x80000000u : 0u);
            }
        });
    }
    return !changed.load(std::memory_order_relaxed) && lock.writes() == writes;
}

} // namespace

bool cutTree(const NodeRef& root, std::size_t pieceNodes, std::stop_token stop, FileTreeLock& lock,
             TreePieces& cut, std::vector<NodeRef>& held) {
    using Kind = TreePieces::Piece::Kind;
    std::vector<Frame> frames;

    FileTreeLock::ReadGuard guard(lock);
    cut.writes = lock.writes();
    cut.pieces.push_back({root, 0, 0, Kind::alone});
    // The tree changed: what is cut may not fit together any more.
    auto asOnePiece = [&] {
        for (std::size_t i = 1; i < cut.pieces.size(); ++i) held.push_back(std::move(cut.pieces[i].node));
        cut.pieces.resize(1);
        cut.pieces.front().kind = Kind::whole;
        cut.children.clear();
        return true;
    };
    frames.emplace_back();
    if (!frameOf(root.get(), lock, cut.writes, frames.back())) return asOnePiece();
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
            if (lock.writes() != cut.writes) return asOnePiece();
        }
        Frame& frame = frames.back();
        if (frame.left == 0) {
            frames.pop_back();
            continue;
        }
        FileNode* parent = frame.node;
        const auto children = parent->children();
        // The children are handled from the last to the first, as the walk visits them.
        const ChildWeight last = frame.weightOf(frame.left - 1);
        ++looked;
        if (last.holdsChildren && last.weight > pieceNodes) {
            // Too large for one piece: its own visit, then its children cut in turn.
            FileNode* node = children[frame.left - 1].get();
            cut.pieces.push_back({retainNode(node), 0, 0, Kind::alone});
            --frame.left;
            frames.emplace_back(); // `frame` is no more
            if (!frameOf(node, lock, cut.writes, frames.back())) return asOnePiece();
            continue;
        }
        // A run of smaller children, up to a piece's worth.
        const std::size_t end = frame.left;
        std::size_t weight = last.weight;
        --frame.left;
        while (frame.left > 0 && looked < kTreeWalkBatch) {
            // Reading each child is bound by memory latency: fetch those ahead.
            if (frame.left > 16 && frame.weights.empty()) __builtin_prefetch(children[frame.left - 17].get());
            const ChildWeight more = frame.weightOf(frame.left - 1);
            if (weight + more.weight > pieceNodes || (more.holdsChildren && more.weight > pieceNodes)) break;
            ++looked;
            weight += more.weight;
            --frame.left;
        }
        const auto begin = static_cast<std::uint32_t>(cut.children.size());
        for (std::size_t i = frame.left; i < end; ++i) cut.children.push_back(children[i].get());
        cut.pieces.push_back({retainNode(parent), begin, static_cast<std::uint32_t>(cut.children.size()), Kind::children,
                              static_cast<std::uint32_t>(frame.left)});
    }
    return true;
}

namespace detail {

void pushPieceChildren(const TreePieces& cut, const TreePieces::Piece& piece, std::uint32_t left, FileTreeLock& lock,
                       NodeWalkStack& stack) {
    if (left <= piece.begin) return;
    const auto waiting = std::span<FileNode* const>(cut.children).subspan(piece.begin, left - piece.begin);
    if (lock.writes() == cut.writes) {
        stack.pushChildrenOf(*piece.node, waiting, NodeWalkStack::npos);
        return;
    }
    const auto children = piece.node->children();
    // Compared by address only: a child that left the folder may be gone.
    std::vector<const FileNode*> were(waiting.begin(), waiting.end());
    std::sort(were.begin(), were.end());
    if (children.size() > NodeWalkStack::kFrameLimit) {
        // A wide folder is not looked through whole: those still there are looked for
        // within a batch's width of where they were, and handed out by a cursor from
        // the first found to the last (of those moved farther, none).
        const std::size_t window = kTreeWalkBatch;
        const std::size_t from = piece.at > window ? piece.at - window : 0;
        const std::size_t to = std::min(children.size(), std::size_t{piece.at} + waiting.size() + window);
        std::size_t first = NodeWalkStack::npos, last = 0;
        for (std::size_t i = from; i < to; ++i)
            if (std::binary_search(were.begin(), were.end(), children[i].get())) {
                if (first == NodeWalkStack::npos) first = i;
                last = i;
            }
        if (first != NodeWalkStack::npos) stack.pushCursor(*piece.node, first, last + 1);
        return;
    }
    std::vector<FileNode*> still;
    for (const NodeRef& child : children)
        if (std::binary_search(were.begin(), were.end(), child.get())) still.push_back(child.get());
    stack.pushChildrenOf(*piece.node, still, NodeWalkStack::npos);
}

} // namespace detail

} // namespace plenwick
