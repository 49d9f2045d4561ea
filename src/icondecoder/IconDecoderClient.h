#pragma once
// Decoding an icon that isn't the system's (an app's, one in the Trash, the home
// folder or on a mount) in the decoder program, started for each picture under its
// limits (DecoderConfinement.h). Nothing of the file is read in this process: the
// decoder writes back at most the pixels of the size asked for, and this side reads
// no more than that and the reply's header. A decoder that hasn't answered and ended
// within the wall-clock limit is killed; whatever fails is no picture, and the caller
// shows the generic icon.

#include "icondecoder/IconRequest.h"

#include <QImage>

#include <chrono>
#include <optional>
#include <string>

namespace plenwick {

// The program's name, and its place: beside the administrator's Trash step in the
// main bundle's Contents/Helpers, which the helper's bundle lies inside.
inline constexpr const char* iconDecoderProgramName = "PlenwickIconDecoder";
std::string iconDecoderProgramPath(const std::string& runningBundle);

// What one run of the decoder cost, as the kernel counts it.
struct IconDecodeCost {
    double wallMilliseconds = 0;
    double processorMilliseconds = 0; // user and system time
    long peakKiB = 0;                 // resident memory at its peak
};

struct IconDecodeOutcome {
    std::optional<QImage> image;              // Format_RGBA8888_Premultiplied, within the request's bound
    std::optional<IconDecodeCost> cost;       // none when the decoder couldn't be started
    bool foundNothing = false;                // it found none of the files, or no icon in the AppImage
};

class IconDecoderClient {
public:
    // Ahead of the decoder's processor limit, so that a picture never waits on one
    // longer than this, the decoder's start included.
    static constexpr std::chrono::milliseconds defaultWallLimit{1500};

    explicit IconDecoderClient(std::string program, std::chrono::milliseconds wallLimit = defaultWallLimit);

    // Runs the decoder for `request` and waits for it, at most the wall limit and the
    // time a killed decoder takes to end. Any thread but the GUI thread.
    IconDecodeOutcome decode(const IconRequest& request) const;

    const std::string& program() const noexcept { return program_; }

    // The one the programs use: the decoder of the bundle they run from, or the one
    // `useProgram` named (tests, benchmarks and the screenshots run outside a bundle).
    static const IconDecoderClient& shared();
    // Call before the first picture is asked for.
    static void useProgram(std::string program);

private:
    std::string program_;
    std::chrono::milliseconds wallLimit_;
};

} // namespace plenwick
