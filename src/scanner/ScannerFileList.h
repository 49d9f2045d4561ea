#pragma once
// The file nodes of a listing under way, in listed order, kept in chunks that double
// from a small first one up to a largest length: growing never copies what is there,
// and storing them in their folder's node gives each chunk back as soon as it is
// moved, so that a long listing's nodes are never held twice over. The first chunks
// are kept for the next listing.

#include "scanner/FileNode.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace plenwick {

class ScannerFileList {
public:
    static constexpr std::size_t firstChunkEntries = std::size_t{1} << 8;
    // 256 KiB of references: mapped on its own, and given back to the system when freed.
    static constexpr std::size_t largestChunkEntries = std::size_t{1} << 15;
    // Chunks kept between listings: room for just under 2^16 entries.
    static constexpr std::size_t keptChunks = 8;

    // How many entries chunk `index` holds.
    static constexpr std::size_t chunkLength(std::size_t index) noexcept {
        return index >= 7 ? largestChunkEntries : firstChunkEntries << index;
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    // Chunks held, in use or kept for later (for tests).
    std::size_t chunkCount() const noexcept { return chunks_.size(); }

    void push_back(NodeRef node) {
        if (left_ == 0) nextChunk();
        *next_++ = std::move(node);
        --left_;
        ++size_;
    }
    NodeRef& back() noexcept { return next_[-1]; }

    // Lets go of every node; keeps at most keptChunks chunks.
    void clear() noexcept;
    // Moves the nodes to room[0 … size()) (empty places), in order, each with `parent` as its parent,
    // and is empty after; chunks past the kept ones are freed as they are emptied.
    void moveInto(NodeRef* room, FileNode* parent) noexcept;

private:
    void nextChunk();
    void rewind() noexcept;

    std::vector<std::unique_ptr<NodeRef[]>> chunks_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;      // chunks begun
    NodeRef* next_ = nullptr;   // the next free place in the last chunk begun
    std::size_t left_ = 0;      // free places in it
};

} // namespace plenwick
