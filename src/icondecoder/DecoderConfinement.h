#pragma once
// The limits the decoder puts on itself before it reads anything, as the desktop's
// thumbnailers are run: processor time, memory, no network, no program started, no
// file written, created or removed, no descriptor but its standard three.
//
// Memory is bounded by the data limit (the heap and every private writable mapping)
// rather than by the address space alone: the Qt libraries the decoder needs map about
// 70 MB before its first line runs, so 64 MB of address space can't even start it.
// The address space is capped too, loosely, for what the data limit doesn't count.

#include <cstdint>

namespace plenwick {

// Processor time, in seconds: the kernel ends the decoder when it has used them, even
// when no parent is left to watch it.
inline constexpr int decoderProcessorSeconds = 2;
// The heap, the threads' stacks and every other private writable mapping together.
inline constexpr std::uint64_t decoderDataBytes = 40ull << 20;
// Everything mapped: the libraries (about 70 MB), fonts and the data above.
inline constexpr std::uint64_t decoderAddressSpaceBytes = 256ull << 20;
// Descriptors open at once (fonts are opened while text is drawn).
inline constexpr std::uint64_t decoderOpenFiles = 64;
// A thread's stack: Qt may start one to scale or convert an image.
inline constexpr std::uint64_t decoderThreadStackBytes = 1ull << 20;

struct Confinement {
    bool memoryLimited = false;    // the data and address-space limits (not under sanitizers)
    bool networkNamespace = false; // in a network namespace of its own, with no interface up
    bool syscallFilter = false;    // sockets, io_uring, starting programs and changing files refused
};

// Applies every limit to the calling process, which must not have started a thread
// yet (a new namespace needs that): the working folder becomes "/", descriptors above
// 2 are closed, one processor is used. What could be applied is reported; the limits
// on time, files and descriptors always are.
Confinement confineDecoder();

} // namespace plenwick
