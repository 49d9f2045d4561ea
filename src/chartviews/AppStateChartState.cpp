/*
 * Adapts AppState to the ChartState interface the charts read. Almost every query forwards to the
 * AppState member of the same name through a held reference, so the AppState must outlive this
 * object.
 */
#include "chartviews/AppStateChartState.h"

#include "app/AppState.h"
#include "app/FolderColors.h"
#include "scanner/TypeFilter.h"

namespace plenwick {

AppStateChartState::AppStateChartState(AppState& state) : state_(state) {}

const NodeRef& AppStateChartState::root() const { return state_.root(); }
const NodeRef& AppStateChartState::focus() const { return state_.focus(); }
std::int64_t AppStateChartState::treeVersion() const { return state_.treeVersion(); }
ColorMode AppStateChartState::colorMode() const { return state_.colorMode(); }
const std::optional<TypeFilter>& AppStateChartState::typeFilter() const { return state_.typeFilter(); }
std::int64_t AppStateChartState::collectorVersion() const { return state_.collectorVersion(); }
std::int64_t AppStateChartState::extensionColorsVersion() const { return state_.extensionColorsVersion(); }
std::int64_t AppStateChartState::unattributedBytes() const { return state_.unattributedBytes(); }
const std::vector<NodeRef>& AppStateChartState::collector() const { return state_.collector(); }
bool AppStateChartState::isCollected(const FileNode* node) const { return state_.isCollected(node); }
bool AppStateChartState::isCollectedOrInside(const FileNode* node) const { return state_.isCollectedOrInside(node); }

const FileNode* AppStateChartState::folderColoringAnchor() const {
    // When makeFolderColoring gives null, there is no anchor, and the layout engine colours each
    // cell by its own node.
    const AppState::FolderColoring* coloring = state_.makeFolderColoring();
    return coloring ? coloring->anchor.get() : nullptr;
}

RGB AppStateChartState::color(const FileNode& node) const { return state_.color(node); }
bool AppStateChartState::matchesTypeFilter(const FileNode& node) const { return state_.matchesTypeFilter(node); }
std::string AppStateChartState::displayName(const FileNode& node) const { return state_.displayName(node); }

} // namespace plenwick
