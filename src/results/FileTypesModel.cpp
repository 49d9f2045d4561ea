/*
 * Turns per-extension file statistics into the rows, texts and highlight state of the file-type
 * breakdown, and keeps the statistics of recently shown folders. Kind rows fold the statistics
 * into one group per category, while extension rows map them one to one; both measure each row's
 * share against the saturating byte total of the same list. A set filter is resolved once with
 * fileTypesFilterCategory, and that category is then handed to fileTypesRowMatches for every row.
 * The folder cache is filled by store and read by stats under the same tree version.
 */
#include "results/FileTypesModel.h"

#include "app/CategoryColors.h"
#include "base/SaturatingSize.h"
#include "platform/ByteCountFormatter.h"
#include "services/Formatters.h"

#include <algorithm>
#include <array>

namespace plenwick {

namespace {

QString categoryTitle(FileCategory category) { return QString::fromUtf8(fileCategoryTitle(category)); }

// A share of 0 rather than a division by zero: a list of only empty files gives every row fraction
// 0.
double share(std::int64_t size, std::int64_t total) {
    return total > 0 ? static_cast<double>(size) / static_cast<double>(total) : 0.0;
}

// Saturating, so a sum beyond the int64 range stays at its largest value instead of wrapping to a
// negative total.
std::int64_t totalSize(const std::vector<FileTypeStat>& stats) {
    std::int64_t total = 0;
    for (const FileTypeStat& s : stats) total = saturatingAdd(total, s.size);
    return total;
}

QString filesText(std::int64_t count) { return QString::fromStdString(countText(count, "file", "files")); }

// An empty extension is the statistic of files without one; others get their leading dot back,
// "jpg" giving ".jpg".
QString extensionTitle(const std::string& extension) {
    return extension.empty() ? QStringLiteral("No extension") : QStringLiteral(".") + QString::fromUtf8(extension);
}

} // namespace

QString fileTypesSegmentTitle(FileTypesSegment segment) {
    return segment == FileTypesSegment::kinds ? QStringLiteral("Kinds") : QStringLiteral("Extensions");
}

QString fileTypesScopeTitle(FileTypesScope scope) {
    return scope == FileTypesScope::wholeScan ? QStringLiteral("Whole Scan") : QStringLiteral("Current Folder");
}

std::vector<FileTypesRow> fileTypesKindRows(const std::vector<FileTypeStat>& stats) {
    struct Group {
        std::int64_t size = 0, count = 0, extensions = 0;
        bool present = false;
    };
    // Indexed by a category's value, so every category's value must lie below the count of
    // allFileCategories; `present` tells a category whose statistics all have zero bytes from one
    // with no statistic at all.
    std::array<Group, allFileCategories.size()> groups{};
    for (const FileTypeStat& s : stats) {
        Group& g = groups[static_cast<std::size_t>(s.category)];
        g.size = saturatingAdd(g.size, s.size);
        g.count += s.count;
        g.extensions += 1;
        g.present = true;
    }
    const std::int64_t total = totalSize(stats);
    // Collected in declaration order first, so the stable sort has that order to fall back on. For
    // jpg 100 and png 50 as images and mp4 200 as video, video (200) comes first, then images
    // (150, "2 types"), with fractions 200/350 and 150/350.
    std::vector<FileCategory> order;
    for (FileCategory c : allFileCategories)
        if (groups[static_cast<std::size_t>(c)].present) order.push_back(c);
    // Stable: equal totals keep the categories' declaration order.
    std::stable_sort(order.begin(), order.end(), [&groups](FileCategory a, FileCategory b) {
        return groups[static_cast<std::size_t>(a)].size > groups[static_cast<std::size_t>(b)].size;
    });
    std::vector<FileTypesRow> rows;
    rows.reserve(order.size());
    for (FileCategory c : order) {
        const Group& g = groups[static_cast<std::size_t>(c)];
        FileTypesRow row;
        // The "kind:" and "ext:" prefixes keep the ids of kind and extension rows apart even where
        // a category's raw value and an extension are spelled alike.
        row.id = QStringLiteral("kind:") + QString::fromUtf8(rawValue(c));
        row.title = categoryTitle(c);
        // "type" rather than "extension": short enough to stay whole beside the title and
        // size at the inspector's default width.
        row.subtitle = QString::fromStdString(countText(g.extensions, "type", "types"));
        row.symbolName = std::string(fileCategorySymbolName(c));
        row.category = c;
        row.rgb = categoryColor(c);
        row.size = g.size;
        row.count = g.count;
        row.fraction = share(g.size, total);
        row.filter = TypeFilter::category(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FileTypesRow> fileTypesExtensionRows(const std::vector<FileTypeStat>& stats, const ExtensionColors& colors) {
    const std::int64_t total = totalSize(stats);
    std::vector<FileTypesRow> rows;
    rows.reserve(stats.size());
    for (const FileTypeStat& s : stats) {
        FileTypesRow row;
        row.id = QStringLiteral("ext:") + QString::fromUtf8(s.ext);
        row.title = extensionTitle(s.ext);
        row.subtitle = categoryTitle(s.category);
        row.symbolName = std::string(fileCategorySymbolName(s.category));
        row.category = s.category;
        // A colour in `colors` overrides the statistic's own; fileTypesHighlight reads the same
        // map for the highlight bar.
        const auto color = colors.find(s.ext);
        row.rgb = color != colors.end() ? color->second : s.rgb;
        row.size = s.size;
        row.count = s.count;
        row.fraction = share(s.size, total);
        row.filter = TypeFilter::fileExtension(s.ext);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString fileTypesSummaryText(const std::vector<FileTypeStat>& stats) {
    std::int64_t count = 0;
    for (const FileTypeStat& s : stats) count += s.count;
    // The bytes of the files alone: a folder's own blocks are in its size, not here.
    return QString::fromStdString(formatByteCount(totalSize(stats))) + QStringLiteral(" in files · ") + filesText(count);
}

QString fileTypesShareText(std::int64_t count, double fraction) {
    return filesText(count) + QStringLiteral(" · ") + QString::fromStdString(formatPercent(fraction));
}

QString fileTypesRowHelp(const QString& title, bool selected) {
    return (selected ? QStringLiteral("Click to stop highlighting ") : QStringLiteral("Click to highlight ")) + title +
           QStringLiteral(" in the chart");
}

std::optional<FileCategory> fileTypesFilterCategory(const std::optional<TypeFilter>& filter,
                                                    const std::vector<FileTypeStat>& wholeScanStats) {
    if (!filter) return std::nullopt;
    // A category filter already names its category, so only an extension filter needs one
    // resolved.
    const std::string* extension = filter->asFileExtension();
    if (!extension) return std::nullopt;
    // The scan's own statistic wins over the extension table, since the extension rows were built
    // with its category.
    for (const FileTypeStat& s : wholeScanStats)
        if (s.ext == *extension) return s.category;
    // An extension neither in the scan nor in the table counts as other, so a kind row can still
    // match it.
    return categoryForExtension(*extension).value_or(FileCategory::other);
}

bool fileTypesRowMatches(const FileTypesRow& row, const TypeFilter& filter, std::optional<FileCategory> filterCategory) {
    // A category filter keeps kind and extension rows of that category bright; an extension filter
    // keeps its own row and the kind row of the category it resolves to, so highlighting ".jpg"
    // also leaves the image kind row bright.
    const bool isKindRow = row.filter.asCategory() != nullptr;
    if (const FileCategory* category = filter.asCategory()) return row.category == *category;
    if (isKindRow) return filterCategory && *filterCategory == row.category;
    return row.filter == filter;
}

bool fileTypesRowDimmed(const FileTypesRow& row, const std::optional<TypeFilter>& filter,
                        std::optional<FileCategory> filterCategory) {
    return filter && !fileTypesRowMatches(row, *filter, filterCategory);
}

FileTypesHighlight fileTypesHighlight(const TypeFilter& filter, const ExtensionColors& colors) {
    if (const FileCategory* category = filter.asCategory()) return {categoryTitle(*category), categoryColor(*category)};
    // A filter that is not a category is read as an extension here; an extension absent from
    // `colors` gets defaultNodeColor, not a statistic's colour.
    const std::string& extension = *filter.asFileExtension();
    const auto color = colors.find(extension);
    return {extensionTitle(extension), color != colors.end() ? color->second : defaultNodeColor};
}

// Matched by raw pointer and version, so the same folder under another version is a miss.
const std::vector<FileTypeStat>* FileTypesFolderCache::stats(const FileNode* folder, std::int64_t version) const {
    for (const Entry& e : entries_)
        if (e.folder.get() == folder && e.version == version) return &e.stats;
    return nullptr;
}

bool FileTypesFolderCache::store(std::vector<FileTypeStat> stats, const NodeRef& folder, std::int64_t version) {
    dropOlderThan(version);
    // Newer versions go too, keeping every entry of one version, and the folder's earlier entry
    // goes, keeping one entry per folder.
    std::erase_if(entries_, [&](const Entry& e) { return e.version != version || e.folder == folder; });
    // Entries stay in storing order, so the front one is the oldest stored and makes room at
    // capacity.
    if (entries_.size() >= capacity) entries_.erase(entries_.begin());
    // Compared with the last stored list whatever folder it came from: moving between two folders
    // with equal statistics reports no change.
    const bool changed = !lastShown_ || *lastShown_ != stats;
    if (changed) lastShown_ = stats;
    entries_.push_back({folder, version, std::move(stats)});
    return changed;
}

void FileTypesFolderCache::dropOlderThan(std::int64_t version) {
    std::erase_if(entries_, [version](const Entry& e) { return e.version < version; });
}

} // namespace plenwick
