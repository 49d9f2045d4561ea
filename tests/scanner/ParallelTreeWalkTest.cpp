// The walk spread over threads: every node once, in pieces whose order gives back the
// one-thread order exactly, whatever the piece size; stops, throwing visits and tree
// edits between batches give every reference back.

#include "scanner/ParallelTreeWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using namespace plenwick;
using Kind = FileNode::Kind;

namespace {

// A writer that takes the tree's write lock between two batches of a walk: it starts
// once the walk says it is walking (`walkerWaits`, from inside a batch, which then
// waits for the writer to queue for the lock), and makes `edit` under the lock.
class WriterBetweenBatches {
public:
    explicit WriterBetweenBatches(std::function<void()> edit)
        : writer_([this, edit = std::move(edit)] {
              {
                  std::unique_lock lock(m_);
                  cv_.wait(lock, [&] { return walking_; });
                  writerThread_ = static_cast<pid_t>(::syscall(SYS_gettid));
                  writing_ = true;
                  cv_.notify_all();
              }
              FileTreeLock::WriteGuard write; // waits for the batches under way
              edit();
          }) {}
    ~WriterBetweenBatches() {
        if (writer_.joinable()) writer_.join();
    }
    void walkerWaits() {
        std::unique_lock lock(m_);
        walking_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return writing_; });
        // Going on before the writer waits for the lock would let the walk finish first.
        const std::string stat = "/proc/self/task/" + std::to_string(writerThread_) + "/stat";
        lock.unlock();
        for (int look = 0; look < 5000 && !asleep(stat); ++look) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void join() { writer_.join(); }

private:
    static bool asleep(const std::string& stat) {
        std::ifstream in(stat);
        std::string line;
        std::getline(in, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
    }
    std::mutex m_;
    std::condition_variable cv_;
    pid_t writerThread_ = 0;
    bool walking_ = false, writing_ = false;
    std::thread writer_; // last: it starts once the rest is made
};

NodeRef leaf(const std::string& name, Kind kind = Kind::file) { return FileNode::make(name, kind, 1, 1, 1, 0); }

NodeRef folder(const std::string& name, std::vector<NodeRef> children, Kind kind = Kind::directory) {
    std::int64_t count = 0;
    for (const NodeRef& c : children) count += c->fileCount();
    NodeRef node = FileNode::make(name, kind, count, count, count, 0);
    node->setChildren(std::move(children));
    return node;
}

// Folders of every shape: a wide one, a deep chain, empty folders, packages, a lone
// unreadable item, and folders of all sizes between.
NodeRef mixedTree() {
    std::vector<NodeRef> top;
    std::vector<NodeRef> wide;
    // Wide enough to be weighed on every thread.
    for (int i = 0; i < 33000; ++i) wide.push_back(leaf("w" + std::to_string(i)));
    top.push_back(folder("wide", std::move(wide)));
    NodeRef chain = leaf("bottom");
    for (int i = 0; i < 60; ++i) chain = folder("c" + std::to_string(i), {chain, leaf("l" + std::to_string(i))});
    top.push_back(chain);
    for (int i = 0; i < 40; ++i) top.push_back(folder("empty" + std::to_string(i), {}));
    top.push_back(folder("Tool.app", {leaf("bin"), folder("res", {leaf("a.png"), leaf("b.png")})}, Kind::package));
    top.push_back(FileNode::make("Notes.rtfd", Kind::package, 9, 9, 3, 0));
    top.push_back(FileNode::make("locked", Kind::inaccessible, 0, 0, 0, 0));
    for (int f = 0; f < 30; ++f) {
        std::vector<NodeRef> files;
        for (int i = 0; i < f * 7; ++i) files.push_back(leaf("f" + std::to_string(i), i % 5 ? Kind::file : Kind::symlink));
        top.push_back(folder("d" + std::to_string(f), std::move(files)));
    }
    return folder("/root", std::move(top));
}

using Visits = std::vector<std::pair<WalkOrder, const FileNode*>>;

// The nodes in their walk order, and whether each thread's came in increasing order.
Visits walk(const NodeRef& root, const WalkSpread& spread, bool* eachThreadInOrder = nullptr) {
    std::vector<Visits> perThread(spread.resolvedThreads());
    std::vector<NodeRef> held;
    EXPECT_TRUE(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), spread,
                                   [&](unsigned thread, FileNode& node, WalkOrder order) {
                                       perThread[thread].emplace_back(order, &node);
                                   }));
    Visits all;
    bool inOrder = true;
    for (const Visits& visits : perThread) {
        inOrder &= std::is_sorted(visits.begin(), visits.end());
        all.insert(all.end(), visits.begin(), visits.end());
    }
    if (eachThreadInOrder) *eachThreadInOrder = inOrder;
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<const FileNode*> nodesOf(const Visits& visits) {
    std::vector<const FileNode*> nodes;
    for (const auto& [order, node] : visits) nodes.push_back(node);
    return nodes;
}

// Every node of the tree has only the tree's reference (and the root the caller's).
::testing::AssertionResult onlyTheTreeHolds(const NodeRef& root) {
    std::vector<const FileNode*> stack{root.get()};
    while (!stack.empty()) {
        const FileNode* node = stack.back();
        stack.pop_back();
        if (node->refCount() != 1)
            return ::testing::AssertionFailure() << std::string(node->name()) << " has " << node->refCount() << " references";
        for (const NodeRef& child : node->children()) stack.push_back(child.get());
    }
    return ::testing::AssertionSuccess();
}

TEST(ParallelTreeWalk, PiecesOfAnySizeGiveBackTheOneThreadOrder) {
    const NodeRef root = mixedTree();
    const Visits serial = walk(root, {1});
    // One thread, one piece: the stack's own order, a node before its children and
    // the last child first.
    ASSERT_GT(serial.size(), 34000u);
    EXPECT_EQ(serial.front().second, root.get());
    EXPECT_EQ(serial[1].second->name(), root->children().back()->name());
    for (std::size_t i = 0; i < serial.size(); ++i) ASSERT_EQ(serial[i].first, i);

    for (const std::size_t pieceNodes : {1, 2, 5, 64, 300, 5000}) {
        for (const unsigned threads : {2u, 3u, 8u}) {
            bool inOrder = false;
            const Visits parallel = walk(root, {threads, pieceNodes, 4, 0}, &inOrder);
            EXPECT_EQ(nodesOf(parallel), nodesOf(serial)) << "pieces of " << pieceNodes << ", " << threads << " threads";
            EXPECT_TRUE(inOrder);
        }
    }
    EXPECT_TRUE(onlyTheTreeHolds(root));
}

TEST(ParallelTreeWalk, CutsLargeFoldersAndKeepsSmallOnesWhole) {
    const NodeRef root = mixedTree();
    TreePieces cut;
    std::vector<NodeRef> held;
    ASSERT_TRUE(cutTree(root, 50, {}, FileTreeLock::shared(), cut, held));
    EXPECT_TRUE(held.empty());
    std::vector<std::string> alone;
    for (const TreePieces::Piece& piece : cut.pieces) {
        if (piece.kind == TreePieces::Piece::Kind::alone) {
            alone.emplace_back(piece.node->name());
            EXPECT_GT(pieceWeight(*piece.node), 50u);
            continue;
        }
        ASSERT_EQ(piece.kind, TreePieces::Piece::Kind::children);
        std::size_t weight = 0;
        for (std::uint32_t i = piece.begin; i < piece.end; ++i) {
            EXPECT_EQ(cut.children[i]->parent(), piece.node.get());
            weight += pieceWeight(*cut.children[i]);
        }
        // A run holds up to a piece's worth, or one subtree too small to cut.
        EXPECT_TRUE(weight <= 50 || piece.end - piece.begin == 1) << weight;
    }
    // The root, the wide folder and the top of the chain (62 nodes) are visited alone.
    ASSERT_GE(alone.size(), 3u);
    EXPECT_EQ(alone[0], "/root");
    EXPECT_NE(std::find(alone.begin(), alone.end(), "wide"), alone.end());
    EXPECT_NE(std::find(alone.begin(), alone.end(), "c59"), alone.end());
}

TEST(ParallelTreeWalk, AStopOrAThrowGivesEveryReferenceBack) {
    const NodeRef root = mixedTree();
    const WalkSpread spread{4, 8, 4, 0};
    std::vector<NodeRef> held;
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(walkTreeInParallel(root, stopped.get_token(), held, FileTreeLock::shared(), spread,
                                    [](unsigned, FileNode&, WalkOrder) {}));
    held.clear();
    EXPECT_TRUE(onlyTheTreeHolds(root));

    // Stopped by a visit midway: the other threads end at their next batch.
    std::stop_source later;
    std::atomic<int> visits = 0;
    walkTreeInParallel(root, later.get_token(), held, FileTreeLock::shared(), spread, [&](unsigned, FileNode&, WalkOrder) {
        if (++visits == 50) later.request_stop();
    });
    held.clear();
    EXPECT_TRUE(onlyTheTreeHolds(root));

    EXPECT_THROW(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), spread,
                                    [&](unsigned, FileNode& node, WalkOrder) {
                                        if (node.name() == "f3") throw std::runtime_error("no");
                                    }),
                 std::runtime_error);
    held.clear();
    EXPECT_TRUE(onlyTheTreeHolds(root));
}

// A writer detaching and replacing entries while threads cut the tree and walk pieces
// of a few hundred nodes (the sanitizer builds turn a slip into a failure).
TEST(ParallelTreeWalk, TreeEditsBetweenBatchesAreSafe) {
    std::vector<NodeRef> entries;
    for (int i = 0; i < 40000; ++i) entries.push_back(leaf("x"));
    for (int f = 0; f < 48; ++f) {
        std::vector<NodeRef> files;
        for (int i = 0; i < 3000; ++i) files.push_back(leaf("x"));
        entries.push_back(folder("d" + std::to_string(f), std::move(files)));
    }
    NodeRef root = folder("/edit", std::move(entries));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done) {
            {
                FileTreeLock::WriteGuard guard;
                if (root->childCount() < 2) break;
                // Removes the entry the walk meets last, and puts a fresh folder in
                // place of one it meets early.
                root->removeChildAt(0);
                root->replaceChildAt(root->childCount() - 2, folder("new", {leaf("y"), leaf("y")}));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int run = 0; run < 4; ++run) {
        std::vector<NodeRef> held;
        std::atomic<std::int64_t> files = 0;
        const bool complete = walkTreeInParallel(root, {}, held, FileTreeLock::shared(), {4, 500, 8, 0},
                                                 [&](unsigned, FileNode& node, WalkOrder) {
                                                     if (!node.isContainer()) ++files;
                                                 });
        EXPECT_TRUE(complete);
        EXPECT_LE(files.load(), 40000 + 48 * 3000 + 2 * 48) << "no file twice";
    }
    done = true;
    writer.join();
    EXPECT_TRUE(onlyTheTreeHolds(root));
}

// Pieces started after an edit take the children of their folder that are still
// there, and none that came in its place.
TEST(ParallelTreeWalk, PiecesAfterAnEditSkipWhatLeft) {
    std::vector<NodeRef> folders;
    for (int f = 0; f < 40; ++f) {
        std::vector<NodeRef> files;
        for (int i = 0; i < 500; ++i) files.push_back(leaf("x"));
        folders.push_back(folder("d" + std::to_string(f), std::move(files)));
    }
    NodeRef root = folder("/edit", std::move(folders));
    // The walk meets the folders from the last stored; those stored first come in
    // pieces taken well after the first batches (of 8192 nodes each).
    WriterBetweenBatches writer([&] {
        root->removeChildAt(0);
        root->replaceChildAt(0, folder("new", {leaf("y")}));
    });
    std::vector<NodeRef> held;
    std::atomic<std::int64_t> files = 0;
    std::atomic<bool> sawNew = false;
    bool started[2] = {false, false};
    EXPECT_TRUE(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), {2, 1, 8, 0},
                                   [&](unsigned thread, FileNode& node, WalkOrder) {
                                       if (node.name() == "new" || node.name() == "y") sawNew = true;
                                       if (!node.isContainer()) ++files;
                                       if (started[thread]) return;
                                       started[thread] = true;
                                       // Each thread's first batch waits for the writer to
                                       // queue for the lock, and holds the lock a while.
                                       writer.walkerWaits();
                                       std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                   }));
    writer.join();
    EXPECT_EQ(files.load(), 38 * 500) << "the two folders that left were not reached yet";
    EXPECT_FALSE(sawNew);
    held.clear();
    EXPECT_TRUE(onlyTheTreeHolds(root));
}

// A folder's children waiting on the stack over a batch boundary are kept by their
// folder, not each by a reference of its own; those that left the folder meanwhile
// are skipped.
TEST(ParallelTreeWalk, ChildrenWaitingOverABatchAreKeptByTheirFolder) {
    std::vector<NodeRef> files;
    for (int i = 0; i < 20000; ++i) files.push_back(leaf("f" + std::to_string(i)));
    NodeRef root = folder("/wide", {folder("a", std::move(files)), leaf("z")});
    {
        std::vector<NodeRef> held;
        std::int64_t visits = 0;
        EXPECT_TRUE(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), {1},
                                       [&](unsigned, FileNode&, WalkOrder) { ++visits; }));
        EXPECT_EQ(visits, 20003);
        EXPECT_LE(held.size(), 4u) << "the folders, not their waiting children";
        held.clear();
        EXPECT_TRUE(onlyTheTreeHolds(root));
    }

    // A folder of more than 65,536 children hands them out by index: over a batch
    // boundary it keeps itself and two of them, a few references a batch, never one
    // per waiting child; they come back as well.
    for (const int count : {65536, 65537, 200000}) {
        std::vector<NodeRef> many;
        for (int i = 0; i < count; ++i) many.push_back(leaf("m"));
        const NodeRef wide = folder("/many", std::move(many));
        std::vector<NodeRef> held;
        std::int64_t visits = 0;
        EXPECT_TRUE(walkTreeInParallel(wide, {}, held, FileTreeLock::shared(), {1},
                                       [&](unsigned, FileNode&, WalkOrder) { ++visits; }));
        EXPECT_EQ(visits, count + 1);
        if (count == 65536) EXPECT_LE(held.size(), 2u);
        else EXPECT_LE(held.size(), 3 * (count / kTreeWalkBatch + 1) + 4) << count;
        held.clear();
        EXPECT_TRUE(onlyTheTreeHolds(wide));
    }

    // The children are met from the last stored, so the first 100 still wait on the
    // stack when a writer takes them out between two batches.
    WriterBetweenBatches writer([&] {
        for (const NodeRef& child : root->children())
            if (child->name() == "a")
                for (int i = 0; i < 100; ++i) child->removeChildAt(0);
    });
    std::vector<NodeRef> held;
    std::int64_t visits = 0;
    bool sawGone = false, waited = false;
    EXPECT_TRUE(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), {1}, [&](unsigned, FileNode& node, WalkOrder) {
        ++visits;
        if (node.name() == "f0" || node.name() == "f99") sawGone = true;
        if (waited) return;
        waited = true;
        writer.walkerWaits();
    }));
    writer.join();
    EXPECT_FALSE(sawGone);
    EXPECT_EQ(visits, 20003 - 100);
    held.clear();
    EXPECT_TRUE(onlyTheTreeHolds(root));
}

// A folder wider than a frame keeps, handed out by index, goes on after an edit from
// where its next child is now: children that left before the walk reached them are
// skipped, the child it was about to hand out included, and none is met twice,
// whether one thread walks the folder or threads walk pieces of it.
TEST(ParallelTreeWalk, AWideFolderEditedBetweenBatchesGoesOnFromWhereItsNextChildIsNow) {
    constexpr int count = 70000;
    for (const WalkSpread spread : {WalkSpread{1}, WalkSpread{2, 1, 8, 0}}) {
        std::vector<NodeRef> files;
        for (int i = 0; i < count; ++i) files.push_back(leaf("f" + std::to_string(i)));
        NodeRef wide = folder("wide", std::move(files));
        NodeRef root = folder("/root", {wide});
        // One thread: the root, the folder, then its children from the last, so the
        // first batch ends with the child below these about to come.
        const std::string next = "f" + std::to_string(count - 1 - static_cast<int>(kTreeWalkBatch - 2));
        const bool alone = spread.threads == 1;
        WriterBetweenBatches writer([&] {
            // Children the walk meets last (they are stored first) leave, and in one
            // thread's walk the one it hands out next; every later one moves.
            for (int i = 0; i < 100; ++i) wide->removeChildAt(0);
            if (alone) wide->removeChildAt(static_cast<std::size_t>(wide->indexOfChild(
                           std::find_if(wide->children().begin(), wide->children().end(),
                                        [&](const NodeRef& c) { return c->name() == next; })->get())));
        });
        std::vector<NodeRef> held;
        std::mutex m;
        std::vector<std::string> seen;
        bool started[2] = {false, false};
        EXPECT_TRUE(walkTreeInParallel(root, {}, held, FileTreeLock::shared(), spread,
                                       [&](unsigned thread, FileNode& node, WalkOrder) {
                                           {
                                               std::lock_guard lock(m);
                                               seen.emplace_back(node.name());
                                           }
                                           if (started[thread]) return;
                                           started[thread] = true;
                                           // Each thread's first batch waits for the writer
                                           // to queue for the lock, and holds the lock a while.
                                           writer.walkerWaits();
                                           std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                       }));
        writer.join();
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "no node twice";
        const std::size_t left = alone ? 101 : 100;
        EXPECT_EQ(seen.size(), count + 2 - left);
        EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), "f0"));
        EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), "f99"));
        EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), "f100"));
        if (alone) {
            EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), next));
        }
        held.clear();
        wide = nullptr;
        EXPECT_TRUE(onlyTheTreeHolds(root));
    }
}

} // namespace
