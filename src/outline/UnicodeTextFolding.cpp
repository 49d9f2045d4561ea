#include "outline/UnicodeTextFolding.h"

#include "base/Utf8.h"

#include <QString>

#include <cstring>

namespace plenwick {

namespace {

// Code points that compose with the one before them: Hangul jamo, and spacing marks.
bool composesWithNeighbours(char32_t c) {
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF)) return true;
    return QChar::category(c) == QChar::Mark_SpacingCombining;
}

} // namespace

UnicodeTextFolding::UnicodeTextFolding() = default;

UnicodeTextFolding::~UnicodeTextFolding() {
    for (auto& slot : blocks_) delete slot.load(std::memory_order_relaxed);
}

std::string UnicodeTextFolding::foldWhole(std::string_view text) {
    const QString decomposed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) continue;
        kept.append(c);
    }
    return kept.toCaseFolded().normalized(QString::NormalizationForm_C).toStdString();
}

const UnicodeTextFolding::Block& UnicodeTextFolding::block(std::uint32_t index) const {
    if (const Block* ready = blocks_[index].load(std::memory_order_acquire)) return *ready;
    const std::lock_guard lock(filling_);
    if (const Block* ready = blocks_[index].load(std::memory_order_relaxed)) return *ready;
    auto made = std::make_unique<Block>();
    for (std::uint32_t i = 0; i < 256; ++i) {
        const char32_t c = index * 256 + i;
        Folded& entry = (*made)[i];
        if ((c >= 0xD800 && c <= 0xDFFF) || composesWithNeighbours(c)) {
            entry.whole = true;
            continue;
        }
        const char16_t unit = static_cast<char16_t>(c);
        const std::string one = QString(QChar(unit)).toStdString();
        const std::string folded = foldWhole(one);
        bool whole = folded.size() > sizeof entry.bytes;
        for (std::size_t at = 0; !whole && at < folded.size();) {
            const Utf8CodePoint cp = decodeUtf8At(folded, at);
            whole = cp.length == 0 || cp.value > 0xFFFF || composesWithNeighbours(cp.value);
            at += cp.length ? cp.length : 1;
        }
        entry.whole = whole;
        if (whole) continue;
        entry.length = static_cast<std::uint8_t>(folded.size());
        std::memcpy(entry.bytes, folded.data(), folded.size());
    }
    const Block* published = made.release();
    blocks_[index].store(published, std::memory_order_release);
    return *published;
}

std::string UnicodeTextFolding::fold(std::string_view text) const {
    std::string out;
    foldInto(text, out);
    return out;
}

void UnicodeTextFolding::foldInto(std::string_view text, std::string& out) const {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte));
            ++i;
            continue;
        }
        const Utf8CodePoint cp = decodeUtf8At(text, i);
        if (cp.length == 0 || cp.value > 0xFFFF) {
            out = foldWhole(text);
            return;
        }
        const Folded& entry = block(static_cast<std::uint32_t>(cp.value >> 8))[cp.value & 0xFF];
        if (entry.whole) {
            out = foldWhole(text);
            return;
        }
        out.append(entry.bytes, entry.length);
        i += cp.length;
    }
}

} // namespace plenwick
