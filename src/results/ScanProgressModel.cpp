/*
 * Turns the scan state's plain values into what the progress screen shows and records, without any
 * widgets. Each function takes the optional target and volume exactly as the state holds them. The
 * whole-volume test picks the volume's name, icon and progress bar over the target's, because only
 * a whole volume has a used-space figure to measure the scan against. The two record functions
 * give the entry written when the screen comes up and the one written after a finished scan; the
 * second carries a size only when the results' root is the scanned target.
 */
#include "results/ScanProgressModel.h"
#include "scanner/DiskScanner.h"
#include "scanner/VolumeInfo.h"

#include "base/PathNames.h"
#include "base/Utf8.h"
#include "platform/ByteCountFormatter.h"
#include "platform/TrashName.h"
#include "services/Formatters.h"

#include <algorithm>

namespace plenwick::scanprogress {

namespace {

// Wraps the name in curly quotation marks, so an empty name still shows as a pair of quotes.
std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

} // namespace

bool isWholeVolumeScan(const std::optional<std::string>& target, const std::optional<VolumeInfo>& volume) {
    if (!target || !volume) return false;
    // Both sides are normalised before comparing, so two spellings of one path that normalise
    // alike count as the whole volume.
    return AppState::normalizedPath(*target) == AppState::normalizedPath(volume->url);
}

std::string scanName(const std::optional<std::string>& target, const std::optional<VolumeInfo>& volume,
                     const VolumeNameMap& names) {
    // Without a target there is no name yet, and an ellipsis stands in the title.
    if (!target) return "\u2026";
    if (isWholeVolumeScan(target, volume)) return quoted(volume->name);
    return quoted(pathDisplayName(AppState::normalizedPath(*target), names));
}

std::string title(const std::optional<std::string>& target, const std::optional<VolumeInfo>& volume,
                  const VolumeNameMap& names) {
    return "Scanning " + scanName(target, volume, names);
}

std::optional<TargetIcon> targetIcon(const std::optional<std::string>& target, const std::optional<VolumeInfo>& volume,
                                     const TargetFacts& facts) {
    if (!target) return std::nullopt;
    // Gives the volume's url as a folder with no extension only when the background stat found the
    // volume's path; otherwise the target's own icon is used.
    if (isWholeVolumeScan(target, volume) && facts.volumeExists) return TargetIcon{volume->url, true, ""};
    const std::string path = AppState::normalizedPath(*target);
    // Keeps the target string as given for the icon path, which the view later matches against
    // icon-ready paths. The extension comes from the normalised last component and is lowered, so
    // "PHOTO.JPG" and "photo.jpg" ask for the same icon.
    return TargetIcon{*target, facts.targetIsFolder, asciiLower(nameExtension(lastPathComponent(path)))};
}

std::string currentPathText(const std::string& currentPath) {
    if (currentPath.empty()) return "Preparing\u2026";
    return truncateMiddle(abbreviatedPath(visibleText(currentPath)), 160);
}

ProgressBar progressBar(const std::optional<std::string>& target, const std::optional<VolumeInfo>& volume,
                        std::int64_t bytesScanned) {
    ProgressBar bar;
    // The short-circuit matters: `volume` is read only after isWholeVolumeScan has confirmed it
    // holds a value, and a used figure of zero or less would make the division below meaningless.
    if (!isWholeVolumeScan(target, volume) || volume->usedCapacity() <= 0) return bar;
    const std::int64_t used = volume->usedCapacity();
    bar.determinate = true;
    const double fraction = static_cast<double>(bytesScanned) / static_cast<double>(used);
    // Clamped at 0.999, so a scan that finds more than the used figure still shows an unfinished
    // bar: 210 GB of 200 GB gives 1.05, which shows as 0.999. A fraction of zero or less shows as
    // 0, and the percent text is made from the clamped value.
    bar.fraction = fraction > 0 ? std::min(fraction, 0.999) : 0.0;
    bar.caption = formatByteCount(bytesScanned) + " of about " + formatByteCount(used) + " used";
    bar.percent = formatPercent(bar.fraction);
    return bar;
}

std::array<Counter, 5> counters(const ScanProgress& progress, double elapsedSeconds) {
    // The order must match the tiles the view builds, because the view pairs them by index. Only
    // Unreadable can warn, and it does so once one error is counted.
    return {{
        {formatCount(progress.filesScanned), "Files", false},
        {formatCount(progress.directoriesScanned), "Folders", false},
        {formatByteCount(progress.bytesScanned), "Found", false},
        {formatCount(progress.errorCount), "Unreadable", progress.errorCount > 0},
        {formatDuration(elapsedSeconds), "Elapsed", false},
    }};
}

std::optional<RecentRecord> startRecord(const std::optional<std::string>& target) {
    if (!target) return std::nullopt;
    return RecentRecord{*target, std::nullopt};
}

std::optional<RecentRecord> finishRecord(const AppState::Phase& phase, const NodeRef& root,
                                         const std::optional<std::string>& target) {
    // Any phase other than results, or a missing root or target, gives no finish record.
    if (phase.kind() != AppState::Phase::Kind::results || !root || !target) return std::nullopt;
    // A root that is not the target gives no record, so one target is never stored with another's
    // size.
    if (AppState::normalizedPath(root->url()) != AppState::normalizedPath(*target)) return std::nullopt;
    return RecentRecord{*target, root->size()};
}

} // namespace plenwick::scanprogress
