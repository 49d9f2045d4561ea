/*
 * Orders names with Qt's QCollator for a locale, set to compare numbers by value, ignore case and
 * count punctuation. When the locale's language is C, it uses compareNamesByNumber and
 * ranksByNumber instead. ranks builds one collator sort key per name, sorts the indices by key,
 * and lets ranksOfSorted give equal keys a shared rank.
 */
#include "outline/LocaleNameCollation.h"

#include <QString>

#include <algorithm>
#include <numeric>

namespace plenwick {

namespace {

// Names arrive as raw bytes and are decoded as UTF-8 for the collator.
QString text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

LocaleNameCollation::LocaleNameCollation() : LocaleNameCollation(QLocale()) {}

LocaleNameCollation::LocaleNameCollation(const QLocale& locale)
    : collator_(locale), plain_(locale.language() == QLocale::C) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setIgnorePunctuation(false);
}

int LocaleNameCollation::compare(std::string_view a, std::string_view b) const {
    if (plain_) return compareNamesByNumber(a, b);
    return collator_.compare(text(a), text(b));
}

std::vector<std::uint32_t> LocaleNameCollation::ranks(std::span<const std::string_view> names) const {
    if (plain_) return ranksByNumber(names);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (std::string_view name : names) keys.push_back(collator_.sortKey(text(name)));
    std::vector<std::uint32_t> sorted(names.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    // Indices are sorted and keys compared, so each name is converted and keyed once rather than
    // on every comparison.
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    // Names the case-insensitive collator deems equal, such as "File" and "file", get the same
    // rank.
    return ranksOfSorted(sorted, [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) == 0; });
}

} // namespace plenwick
