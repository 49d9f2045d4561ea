#pragma once
// Asks for a mount's space on a thread of its own and waits a bounded time. A mount
// that stopped answering (a network server gone, a FUSE daemon that hangs) keeps
// that thread in the kernel, never the caller; and while a question about a path is
// still out, later ones about it answer none at once instead of piling up threads.

#include "scanner/VolumeSystem.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plenwick {

class SpaceProbe {
public:
    using Ask = std::function<std::optional<VolumeSpace>(const std::string& path)>;

    SpaceProbe(Ask ask, std::chrono::milliseconds patience);

    // The answer, or none when the mount fails, does not answer within the patience,
    // or has a question still out.
    std::optional<VolumeSpace> operator()(const std::string& path) const;

    // Questions asked and not yet answered (each holds a thread).
    std::size_t outstanding() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds patience_;
};

} // namespace plenwick
