/*
 * Builds the text shown at the sunburst's centre. It describes the arc under the pointer if there
 * is one, otherwise the hovered node if the layout has an arc for it, otherwise the focus itself.
 * Shares are given as a percent of the focus's size, and collected nodes get a collector prefix
 * and the tray symbol.
 */
#include "chartviews/SunburstCentreInfo.h"

#include "app/SizeShare.h"
#include "base/SaturatingSize.h"
#include "services/Formatters.h"

#include <algorithm>

namespace plenwick {

namespace {

QString percent(double fraction) { return QString::fromStdString(formatPercent(fraction)); }

QString name(const FileNode& node, const ChartState& state) { return QString::fromStdString(state.displayName(node)); }

} // namespace

SunburstCentreInfo SunburstCentreInfo::make(const SunburstScene& scene, const SunburstHit& pointer,
                                            const FileNode* hovered, const ChartState& state) {
    const SunburstLayout& layout = *scene.layout;
    const FileNode& focus = *layout.focus;
    // The focus size is floored at 1, so the share division is never by zero.
    const double total = static_cast<double>(std::max<std::int64_t>(focus.size(), 1));
    auto share = [&](std::int64_t bytes) {
        return percent(static_cast<double>(bytes) / total) + QStringLiteral(" of ") + name(focus, state);
    };
    auto describeNode = [&](const FileNode& node) {
        SunburstCentreInfo info{name(node, state), node.size(), share(node.size()), std::nullopt, false,
                                isSizeKnown(node)};
        // The collected test comes first, so a collected folder shows the tray symbol rather than
        // the folder symbol.
        if (scene.isCollected(&node, state)) {
            info.detail = QStringLiteral("In Collector · ") + info.detail;
            info.symbol = Symbol::trayFullFill;
        } else if (node.isContainer()) {
            info.symbol = Symbol::folderFill;
        }
        return info;
    };

    if (pointer.kind == SunburstHit::Kind::arc) {
        const SunburstArc& arc = layout.arc(pointer.ref);
        if (arc.node) return describeNode(*arc.node);
        if (arc.isHiddenSpace) {
            // Hidden space is measured against the focus plus itself, added with saturation. For
            // example, a focus of 300 and hidden space of 100 gives 25% of used space.
            const double used = static_cast<double>(std::max<std::int64_t>(saturatingAdd(focus.size(), arc.size), 1));
            return {QStringLiteral("Hidden space"), arc.size,
                    percent(static_cast<double>(arc.size) / used) + QStringLiteral(" of used space"),
                    Symbol::eyeSlash, false};
        }
        // An arc with neither a node nor hidden space stands for the aggregated smaller items.
        return {QString::fromStdString(countText(arc.aggregateCount, "smaller item", "smaller items")), arc.size, share(arc.size),
                Symbol::ellipsis, false};
    }
    // A hovered node without an arc in this layout falls through to the focus.
    if (hovered && layout.arcRef(hovered)) return describeNode(*hovered);

    QString files = QString::fromStdString(countText(focus.fileCount(), "file", "files"));
    if (scene.focusCollected) files = QStringLiteral("In Collector · ") + files;
    // The fifth field is true only in this focus description.
    return {name(focus, state), focus.size(), files, std::nullopt, true, isSizeKnown(focus)};
}

} // namespace plenwick
