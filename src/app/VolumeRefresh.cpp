/*
 * Starts the background loads of the volume list and of the scanned folder's volume. Each load
 * takes a generation from volumes_ before it starts and passes it back on apply, so volumes_ can
 * drop an outcome that a newer refresh or assignment has superseded.
 */
#include "app/VolumeRefresh.h"

#include "app/ScanResults.h"
#include "runtime/BackgroundTask.h"
#include "runtime/GuiThread.h"

namespace plenwick {

void VolumeRefresh::refreshVolumes() {
    assertGuiThread();
    const std::int64_t generation = volumes_.beginRefresh();
    std::shared_ptr<VolumeSource> source = environment_.volumeSource;
    // Incremented before the start and decremented on both success and failure, so
    // isLoadingVolumes returns to false either way.
    ++volumeLoads_;
    runInBackground(
        *environment_.userInitiated, &lifetime_, [source] { return source->mountedVolumes(); },
        [this, generation](std::vector<VolumeInfo> volumes) {
            --volumeLoads_;
            StateChanges::Operation op(changes_);
            volumes_.applyRefresh(generation, std::move(volumes));
        },
        [this](std::exception_ptr) { --volumeLoads_; }); // a failed reload keeps the list shown
}

void VolumeRefresh::refreshScanVolume(const std::string& path, std::function<bool()> stillWanted) {
    assertGuiThread();
    const std::int64_t generation = volumes_.beginScanVolumeRefresh();
    std::shared_ptr<VolumeSource> source = environment_.volumeSource;
    runInBackground(
        *environment_.utility, &lifetime_, [source, path] { return source->containing(path); },
        [this, generation, stillWanted = std::move(stillWanted)](std::optional<VolumeInfo> volume) {
            // A result the caller no longer wants is dropped before any operation opens.
            if (!stillWanted()) return;
            StateChanges::Operation op(changes_);
            volumes_.applyScanVolumeRefresh(generation, std::move(volume));
        },
        [](std::exception_ptr) {}); // a failed refresh keeps the figures shown
}

void VolumeRefresh::refreshScanVolumeForRoot() {
    if (!results_.root()) return;
    // A new scan changes the generation, so a volume looked up for an older root is not applied.
    const std::int64_t generation = results_.generation();
    refreshScanVolume(results_.root()->url(), [this, generation] { return results_.generation() == generation; });
}

void VolumeRefresh::assignVolumes(std::vector<VolumeInfo> volumes) {
    StateChanges::Operation op(changes_);
    volumes_.assignVolumes(std::move(volumes));
}

void VolumeRefresh::assignScanVolume(std::optional<VolumeInfo> volume) {
    StateChanges::Operation op(changes_);
    volumes_.assignScanVolume(std::move(volume));
}

} // namespace plenwick
