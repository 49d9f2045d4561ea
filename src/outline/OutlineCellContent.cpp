/*
 * Turns a node and the app's state into what the outline's cells show, each function standing
 * alone with no state of its own; the delegate paints these values and the item model returns the
 * same texts as display data. The share comes from sizeShare against the parent in the tree, or
 * against the flat list's scope, with the bar then measured against the list's largest size. The
 * collected marks ask the app state only when the collector holds something.
 */
#include "outline/OutlineCellContent.h"

#include "app/AppState.h"
#include "app/SizeShare.h"
#include "base/Utf8.h"
#include "platform/ByteCountFormatter.h"
#include "scanner/TypeFilter.h"
#include "services/Formatters.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace plenwick {

namespace {

// A whole of 0 or less gives 0: a flat list whose largest size is 0 draws empty bars and divides
// by nothing.
double ratio(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

QString cellText(std::string_view bytes) { return QString::fromStdString(visibleText(bytes)); }

} // namespace

OutlineShare outlineShare(const FileNode& node, const OutlineFlatList* flat) {
    if (flat) {
        // Without a scope there is no percentage, and an empty answer from sizeShare means no
        // share at all, shown as "—".
        const std::optional<double> ofScope = flat->scope ? sizeShare(node, *flat->scope) : std::nullopt;
        if (!ofScope) return {0, 0, false};
        // Example: a node of 30 in a list whose largest is 120 gets a bar of 0.25, while the
        // percentage stays its share of the scope.
        return {ratio(node.size(), flat->maxSize), *ofScope};
    }
    const FileNode* parent = node.parent();
    if (!parent) return {1, 1};
    const std::optional<double> share = sizeShare(node, *parent);
    if (!share) return {0, 0, false};
    return {*share, *share};
}

std::optional<QString> outlineDetailPath(const FileNode& node, const OutlineFlatList* flat,
                                         const VolumeNameMap& volumeNames) {
    if (!flat) return std::nullopt;
    const FileNode* scope = flat->scope.get();
    const FileNode* parent = node.parent();
    // A node directly in the scope shows the scope's name; a node with no parent shows the scope's
    // name, or an empty line when there is no scope.
    if (!parent || parent == scope) return scope ? QString::fromStdString(displayName(*scope, volumeNames)) : QString();
    QStringList names;
    // Walks up from the parent and stops before the scope. Prepending puts the outermost folder
    // first. A chain that never meets the scope runs up to the root, which is named through
    // `volumeNames`.
    for (const FileNode* n = parent; n && n != scope; n = n->parent())
        names.prepend(n->parent() ? cellText(n->name()) : QString::fromStdString(displayName(*n, volumeNames)));
    return names.join(QStringLiteral(" › "));
}

OutlineCollected outlineCollected(const FileNode& node, const AppState& state) {
    // An empty collector answers both marks false without asking about the node.
    if (state.collector().empty()) return {};
    OutlineCollected out;
    out.collectorItem = state.isCollected(&node);
    // The node itself counts as collected, so `collected` is set whenever `collectorItem` is.
    out.collected = out.collectorItem || state.isCollectedOrInside(&node);
    return out;
}

QString outlineSizeText(const FileNode& node) {
    // A folder that couldn't be read counts its own blocks, where the file system
    // gives them; an item with nothing known counts none.
    if (node.kind() == FileNode::Kind::inaccessible && node.size() == 0) return QStringLiteral("—");
    return QString::fromStdString(formatByteCount(node.size()));
}

QString outlineItemsText(const FileNode& node) {
    if (!node.isContainer()) return {};
    return QLocale().toString(static_cast<qlonglong>(node.fileCount()));
}

QString outlineModifiedText(const FileNode& node) {
    // A value of zero or less means no date, and the cell is left empty.
    if (!(node.modified() > 0)) return {};
    return QString::fromStdString(formatMediumDate(node.modified()));
}

QString outlineNameToolTip(const FileNode& node, const OutlineCollected& collected) {
    QString tip = cellText(node.url());
    if (node.kind() == FileNode::Kind::inaccessible) tip += QStringLiteral("\nCouldn’t be read (permission denied)");
    if (const QString mark = outlineCollectedText(collected); !mark.isEmpty()) tip += QLatin1Char('\n') + mark;
    return tip;
}

QString outlineCollectedText(const OutlineCollected& collected) {
    if (collected.collectorItem) return QStringLiteral("In the Collector");
    return collected.collected ? QStringLiteral("Inside a collected folder") : QString();
}

RGB outlineCollectedBarColor(const RGB& color) {
    // Pulls each channel toward the colour's luma, keeping a fifth of its distance from it. Pure
    // red (1, 0, 0) has luma 0.299 and fades to about (0.439, 0.239, 0.239).
    const double l = 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
    auto fade = [l](double c) { return l + (c - l) * 0.2; };
    return {fade(color.red), fade(color.green), fade(color.blue)};
}

double outlineRowOpacity(const FileNode& node, const AppState& state) {
    // Without a type filter every row is drawn at full opacity; folders are never dimmed, whatever
    // they hold.
    if (!state.typeFilter() || node.kind() == FileNode::Kind::directory) return 1.0;
    return state.matchesTypeFilter(node) ? 1.0 : 0.4;
}

} // namespace plenwick
