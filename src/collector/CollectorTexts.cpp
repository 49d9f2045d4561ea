/*
 * Builds the collector's user-facing strings from byte counts, item counts, CollectorFigure totals
 * and FileNodes. Three private helpers underlie most functions: one turns a std::string into a
 * QString through visibleText, one phrases a leftover count, and one drops a path's trailing
 * slash. The functions that take a figure choose among three cases: a wholly known total, a partly
 * known total (knownBytes above zero) and nothing known. The row subtitle overload that takes no
 * home folder reads homeDirectory() and forwards to the one that does.
 */
#include "collector/CollectorTexts.h"

#include "base/HomeDirectory.h"
#include "base/Utf8.h"
#include "platform/ByteCountFormatter.h"
#include "scanner/FileNode.h"
#include "services/Formatters.h"

namespace plenwick {

namespace {

QString text(const std::string& bytes) { return QString::fromStdString(visibleText(bytes)); }

std::string leftoverItems(std::size_t count) {
    return decimalCountText(static_cast<std::int64_t>(count), "leftover item", "leftover items");
}

// Paths of one character are left alone, so "/" stays "/". Only one slash is removed: "/a/"
// becomes "/a", but "/a//" becomes "/a/".
std::string withoutTrailingSlash(std::string path) {
    if (path.size() >= 2 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

QString collectorBytes(std::int64_t bytes) { return QString::fromStdString(formatByteCount(bytes)); }

QString collectorFigureText(const CollectorFigure& figure) {
    if (figure.isWhollyKnown()) return collectorBytes(figure.knownBytes);
    // A figure that is not wholly known but has knownBytes of zero or less falls through to the
    // dash.
    if (figure.knownBytes > 0) return QStringLiteral("at least ") + collectorBytes(figure.knownBytes);
    return QStringLiteral("—");
}

QString collectorItemCountText(std::int64_t count) { return QString::fromStdString(countText(count, "item", "items")); }

QString collectorMovedMessage(std::int64_t bytes) {
    return collectorBytes(bytes) + QStringLiteral(" moved to the Trash");
}

QString collectorSummaryHelp(std::int64_t count, const CollectorFigure& total) {
    // The same first two cases as collectorFigureText, but the nothing-known case becomes words
    // instead of the dash, so the sentence still reads.
    const QString amount = total.isWhollyKnown() || total.knownBytes > 0 ? collectorFigureText(total)
                                                                          : QStringLiteral("an unknown amount");
    return collectorItemCountText(count) + QStringLiteral(", ") + amount +
           QStringLiteral(" to free. Click to show them.");
}

QString collectorItemsListTitle(std::int64_t count) {
    return QString::fromStdString(countText(count, "Collected Item", "Collected Items"));
}

QString collectorLeftoverBadge(std::size_t count) { return QStringLiteral("+") + QString::number(count); }

QString collectorLeftoverBadgeHelp(std::size_t count) {
    return QString::fromStdString("Plus " + leftoverItems(count) + " outside this scan");
}

QString collectorNodePath(const FileNode& node) { return text(withoutTrailingSlash(node.url())); }

QString collectorKeptNote(const FileNode& node, std::int64_t kept) {
    if (kept <= 0) return {};
    // Only a non-container whose kept bytes reach its whole size gets the "its bytes" wording. A
    // folder, or a file kept only in part (4 MB kept of 10 MB), falls to the next line and shows
    // the kept amount.
    if (!node.isContainer() && kept >= node.size()) return QStringLiteral("its bytes stay on disk under another name");
    return collectorBytes(kept) + QStringLiteral(" of it stay on disk under other names");
}

QString collectorChipHelp(const FileNode& node, const CollectorFigure& size, std::int64_t kept) {
    QString help = collectorNodePath(node) + QStringLiteral(" — ") + collectorFigureText(size);
    if (kept > 0) help += QStringLiteral(" (") + collectorKeptNote(node, kept) + QStringLiteral(")");
    return help;
}

QString collectorRowSubtitle(const FileNode& node, std::size_t leftovers, std::int64_t kept, const std::string& home) {
    // A node without a parent shows its own path in place of a folder's.
    const FileNode& folder = node.parent() ? *node.parent() : node;
    QString subtitle = text(abbreviatedPath(withoutTrailingSlash(folder.url()), home));
    if (leftovers > 0) subtitle += QString::fromStdString(" · plus " + leftoverItems(leftovers));
    if (kept > 0) subtitle += QStringLiteral(" · ") + collectorKeptNote(node, kept);
    return subtitle;
}

QString collectorRowSubtitle(const FileNode& node, std::size_t leftovers, std::int64_t kept) {
    return collectorRowSubtitle(node, leftovers, kept, homeDirectory());
}

QString collectorConfirmTitle(std::int64_t count) {
    return QString::fromStdString("Move " + decimalCountText(count, "item", "items") + " to the Trash?");
}

QString collectorConfirmSubtitle(const CollectorFigure& total) {
    const QString restore = QStringLiteral(" You can restore items from the Trash until you empty it.");
    // A wholly known total is worded as "about" that amount.
    if (total.isWhollyKnown())
        return QStringLiteral("This frees about ") + collectorBytes(total.knownBytes) + QStringLiteral(".") + restore;
    // The scan never saw inside an unreadable folder: what it frees is not known.
    if (total.knownBytes > 0)
        return QStringLiteral("This frees at least ") + collectorBytes(total.knownBytes) +
               QStringLiteral(", and more in what Plenwick couldn’t read.") + restore;
    // Reached when nothing is known; an unknownItems of exactly 1 reads "it", and any other count,
    // 0 included, reads "them".
    return QStringLiteral("Plenwick couldn’t read inside ") +
           (total.unknownItems == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(", so what this frees is unknown.") + restore;
}

QString collectorRemoveAccessibleName(const FileNode& node, const VolumeNameMap& names) {
    return QStringLiteral("Remove ") + QString::fromStdString(displayName(node, names)) +
           QStringLiteral(" from Collector");
}

} // namespace plenwick
