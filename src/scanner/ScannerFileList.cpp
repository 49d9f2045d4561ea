/*
 * Fills the chunked node list through nextChunk and empties it by clear or moveInto. Both walk the
 * chunks in order until size_ entries are done, then call rewind to trim the chunks and reset the
 * cursor.
 */
#include "scanner/ScannerFileList.h"

#include <algorithm>
#include <new>
#include <utility>

namespace plenwick {

void ScannerFileList::nextChunk() {
    // A chunk kept from an earlier listing is reused; only a chunk never held before is allocated,
    // sized by chunkLength.
    if (used_ == chunks_.size()) chunks_.push_back(std::make_unique<NodeRef[]>(chunkLength(used_)));
    next_ = chunks_[used_].get();
    left_ = chunkLength(used_);
    ++used_;
}

void ScannerFileList::clear() noexcept {
    for (std::size_t c = 0, done = 0; done < size_; ++c) {
        const std::size_t n = std::min(chunkLength(c), size_ - done);
        for (std::size_t i = 0; i < n; ++i) chunks_[c][i].reset();
        done += n;
    }
    rewind();
}

void ScannerFileList::moveInto(NodeRef* room, FileNode* parent) noexcept {
    for (std::size_t c = 0, done = 0; done < size_; ++c) {
        NodeRef* chunk = chunks_[c].get();
        const std::size_t n = std::min(chunkLength(c), size_ - done);
        for (std::size_t i = 0; i < n; ++i) {
            chunk[i]->setParent(parent);
            // Into an empty place, not read first (see ScannerDirectory::finalize).
            new (&room[done + i]) NodeRef(std::move(chunk[i]));
        }
        done += n;
        if (c >= keptChunks) chunks_[c].reset();
    }
    rewind();
}

void ScannerFileList::rewind() noexcept {
    // clear frees no chunk itself: those past keptChunks go here, and with used_ at zero the next
    // push_back starts again at chunk 0.
    if (chunks_.size() > keptChunks) chunks_.resize(keptChunks);
    size_ = 0;
    used_ = 0;
    next_ = nullptr;
    left_ = 0;
}

} // namespace plenwick
