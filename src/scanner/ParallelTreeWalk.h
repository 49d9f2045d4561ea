#pragma once
// A walk over every node of a tree, spread over threads. The tree is first cut into
// pieces of about equal node count, in the order in which one thread would visit its
// nodes; the threads then take the pieces in that order, each gathering into a table
// of its own. Every node is visited with its position in the one-thread order, so
// that merged results can equal one thread's exactly.
//
// The one-thread order is that of a depth-first walk with a stack: a node, then its
// children from the last stored to the first, each with everything below it.
//
// Each thread reads the tree under the read side of the lock, taken anew for each
// batch of at most `kTreeWalkBatch` nodes, so that a tree edit waits one batch at
// most, and tests for a stop request between batches and pieces. The tree may change
// between batches: the walk keeps a reference to every node it carries over a batch
// boundary, and hands the references it let go of to `held`, so that the caller can
// drop them on the thread that edits the tree.

#include "base/ParallelFor.h"
#include "scanner/FileNode.h"
#include "scanner/FileTreeLock.h"
#include "scanner/NodeWalkStack.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stop_token>
#include <type_traits>
#include <vector>

namespace plenwick {

// How a walk is spread over threads.
struct WalkSpread {
    // The most threads walking at once, the caller's included; 0: one per processor.
    unsigned threads = 0;
    // No piece is cut smaller (as counted by pieceWeight).
    std::size_t minPieceNodes = 4096;
    // Pieces cut per thread, so that threads that finish early take more.
    unsigned piecesPerThread = 8;
    // A tree of fewer nodes is walked as one piece, on the calling thread: it takes
    // less time than waking the others.
    std::size_t oneThreadBelow = 65536;

    unsigned resolvedThreads() const noexcept;
};

// The position of a node in the one-thread order: pieces in their order, nodes in
// theirs within a piece.
using WalkOrder = std::uint64_t;

// Nodes handled per hold of the read lock.
inline constexpr std::size_t kTreeWalkBatch = 8192;

// About how many nodes are at or below `node`: itself, and for a folder or package
// its files or its children, whichever are more (an empty folder is still a node).
inline std::size_t pieceWeight(const FileNode& node) noexcept {
    if (!node.isContainer()) return 1;
    return 1 + static_cast<std::size_t>(std::max<std::int64_t>(node.fileCount(), node.childCount()));
}

// A tree cut into pieces, in the one-thread order.
struct TreePieces {
    struct Piece {
        enum class Kind : std::uint8_t {
            whole,    // the node and everything below it
            alone,    // the node itself; its children are in later pieces
            children, // children of the node, each with everything below it: those
                      // that were its children [begin, end) in `children` at the cut
        };
        NodeRef node; // held until the walk ends
        std::uint32_t begin = 0, end = 0;
        Kind kind = Kind::whole;
        // For children: the index in `node`'s children of the one at `begin`, at the cut.
        std::uint32_t at = 0;
    };
    std::vector<Piece> pieces;
    // The children of children pieces at the cut, each run in its folder's order. Valid
    // while the tree is as it was: the lock's write count is still `writes`.
    std::vector<FileNode*> children;
    unsigned long long writes = 0;
};

// Cuts the tree at `root` (not null) into pieces of about `pieceNodes` nodes each.
// Holds the read lock for a batch of nodes at a time, but weighs the children of a
// folder of 32,768 or more on every thread under one hold. When the tree changed
// between two batches, the cut is the whole tree as one piece. False when stopped.
// The references of pieces given up go to `held`.
bool cutTree(const NodeRef& root, std::size_t pieceNodes, std::stop_token stop, FileTreeLock& lock,
             TreePieces& cut, std::vector<NodeRef>& held);

namespace detail {

// Pushes the children [begin, left) of a children piece, so that the last is popped
// first. When the tree changed since the cut, those of them that are still children
// of the piece's node (by address: a child that left may be gone); of a folder wider
// than NodeWalkStack::kFrameLimit, those looked for near where they were, as a
// cursor from the first found to the last.
void pushPieceChildren(const TreePieces& cut, const TreePieces::Piece& piece, std::uint32_t left, FileTreeLock& lock,
                       NodeWalkStack& stack);

// Visits `node` and, unless `visit` returns false, pushes its children. A visit that
// returns nothing always descends.
template <class Visit>
void visitAndDescend(Visit& visit, NodeWalkStack& stack, FileNode& node, WalkOrder order) {
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, FileNode&, WalkOrder>>) {
        visit(node, order);
        stack.pushChildren(node);
    } else {
        if (visit(node, order)) stack.pushChildren(node);
    }
}

// Walks pieces taken from `next` until none is left, batch by batch. False when it
// stopped on a request (tested before each batch and each piece). A children piece
// hands out its children one at a time, each walked whole before the next, so that a
// wide folder's children are neither all pushed at once nor each held over a batch
// boundary; when the tree changed meanwhile, those left that are still children of
// the piece's node are pushed together.
template <class Visit>
bool walkPieces(const TreePieces& cut, std::atomic<std::size_t>& next, const std::stop_token& stop,
                FileTreeLock& lock, std::vector<NodeRef>& held, Visit& visit) {
    using Kind = TreePieces::Piece::Kind;
    NodeWalkStack stack(held);
    WalkOrder order = 0;
    const TreePieces::Piece* run = nullptr; // the children piece handing out children
    std::uint32_t runLeft = 0;              // its children [begin, runLeft) are still to come
    for (;;) {
        if (stop.stop_requested()) return false;
        FileTreeLock::ReadGuard guard(lock);
        stack.resume(lock.writes());
        for (std::size_t budget = kTreeWalkBatch; budget > 0; --budget) {
            if (stack.empty() && run) {
                if (runLeft == run->begin) {
                    run = nullptr;
                } else if (lock.writes() == cut.writes) {
                    // Bound by memory latency: fetch the children a few turns ahead.
                    constexpr std::uint32_t ahead = 16;
                    if (runLeft - run->begin > ahead) prefetchNode(cut.children[runLeft - 1 - ahead]);
                    stack.push(cut.children[--runLeft]);
                } else {
                    pushPieceChildren(cut, *run, runLeft, lock, stack);
                    run = nullptr;
                    if (stack.empty()) continue;
                }
            }
            if (stack.empty()) {
                if (stop.stop_requested()) return false;
                const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
                if (index >= cut.pieces.size()) return true;
                const TreePieces::Piece& piece = cut.pieces[index];
                order = static_cast<WalkOrder>(index) << 40;
                switch (piece.kind) {
                case Kind::alone: visit(*piece.node, order++); continue;
                // The piece holds the node: it is pushed as if in this batch.
                case Kind::whole: stack.push(piece.node.get()); break;
                case Kind::children:
                    run = &piece;
                    runLeft = piece.end;
                    continue;
                }
            }
            FileNode* node = stack.pop();
            if (node) visitAndDescend(visit, stack, *node, order++);
        }
        stack.holdAll(lock.writes());
    }
}

} // namespace detail

// Visits every node at or below `root` (none for a null root) as
// visit(thread, node, order), `thread` below spread.resolvedThreads(), each thread's
// nodes in increasing order. A visit that returns false skips what is below the node
// (unless the cut gave it pieces of their own). Nodes are visited once each unless the tree changes
// meanwhile. False when stopped before every node was visited. An exception from
// `visit` ends the walk and reaches the caller once no thread walks any more.
//
// `finished(thread)` is called on each thread that walked, once it found no piece
// left, unless the walk stopped: work on what that thread gathered can begin there
// while the others still walk.
template <class Visit, class Finished>
bool walkTreeInParallel(const NodeRef& root, std::stop_token stop, std::vector<NodeRef>& held, FileTreeLock& lock,
                        const WalkSpread& spread, Visit visit, Finished finished) {
    if (!root) return true;
    const unsigned threads = spread.resolvedThreads();
    TreePieces cut;
    std::size_t weight;
    {
        FileTreeLock::ReadGuard guard(lock);
        weight = pieceWeight(*root);
    }
    const std::size_t pieceNodes =
        std::max(spread.minPieceNodes, weight / (std::size_t{threads} * std::max(spread.piecesPerThread, 1u)));
    if (threads <= 1 || weight < spread.oneThreadBelow || weight < 2 * pieceNodes) {
        cut.pieces.push_back({root, 0, 0, TreePieces::Piece::Kind::whole});
    } else if (!cutTree(root, pieceNodes, stop, lock, cut, held)) {
        return false;
    }

    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, cut.pieces.size()));
    std::vector<std::vector<NodeRef>> workerHeld(workers);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    auto work = [&](std::size_t worker) {
        auto visitAs = [&visit, thread = static_cast<unsigned>(worker)](FileNode& node,
                                                                         WalkOrder order) -> decltype(auto) {
            return visit(thread, node, order);
        };
        if (!detail::walkPieces(cut, next, stop, lock, workerHeld[worker], visitAs))
            stopped.store(true, std::memory_order_relaxed);
        else
            finished(static_cast<unsigned>(worker));
    };
    std::exception_ptr error;
    try {
        if (workers == 1) work(0);
        else parallelFor(workers, work, workers);
    } catch (...) {
        error = std::current_exception();
    }
    for (auto& references : workerHeld)
        for (NodeRef& node : references) held.push_back(std::move(node));
    for (TreePieces::Piece& piece : cut.pieces) held.push_back(std::move(piece.node));
    if (error) std::rethrow_exception(error);
    return !stopped.load(std::memory_order_relaxed);
}

template <class Visit>
bool walkTreeInParallel(const NodeRef& root, std::stop_token stop, std::vector<NodeRef>& held, FileTreeLock& lock,
                        const WalkSpread& spread, Visit visit) {
    return walkTreeInParallel(root, std::move(stop), held, lock, spread, std::move(visit), [](unsigned) {});
}

} // namespace plenwick
