/*
 * Decides whether SVG bytes may go to the renderer by reading them once with QXmlStreamReader and
 * refusing at the first external reference, foreign or oversized embedded image, or excess
 * element. While reading, it builds a Document: a flat tree of elements linked by child and
 * sibling indexes, with each <use>'s target name and the elements for every id kept beside it.
 * Once the markup reads through without error, drawnElements walks that tree and follows each copy
 * to what it names, to find cycles and to count what would be drawn.
 */
#include "icondecoder/SvgScrutiny.h"

#include "icondecoder/IconBounds.h"
#include "icondecoder/IconFormat.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace plenwick {

namespace {

// The one form of embedded image taken: what the renderer reads as base64 is then
// exactly what is checked here, with nothing after it that could be read otherwise.
constexpr QLatin1StringView pngDataPrefix("data:image/png;base64,");

// Only the standard base64 alphabet, '=' padding and ASCII whitespace pass. A '-', '_' or any
// other character refuses the whole image instead of being skipped during decoding.
bool isBase64Text(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' ||
               u == '=' || u == ' ' || u == '\t' || u == '\r' || u == '\n';
    });
}

// Children form a singly linked list through nextSibling, and lastChild lets a new child be
// appended without walking the list; -1 means none.
struct Element {
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    int copies = -1; // for a <use>: the index of the name it copies in `Document::copied`
};

// `named` is a multi-hash because ids may repeat, so a <use> may resolve to several elements.
// `imagePixels` accumulates across every <image> in the document.
struct Document {
    std::vector<Element> elements;
    std::vector<QString> copied;
    QMultiHash<QString, int> named;
    std::uint64_t imagePixels = 0;
};

// What an <image> holds: nothing, or a PNG within bounds, else the reason it is refused.
SvgVerdict imageVerdict(const QXmlStreamAttributes& attributes, Document& document) {
    // name() is the local name, so an href with or without a namespace prefix is checked. Every
    // href on the element is checked, not only the first.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() != QLatin1StringView("href")) continue;
        const QStringView target = attribute.value().trimmed();
        if (target.isEmpty()) continue;
        if (!target.startsWith(QLatin1StringView("data"))) return SvgVerdict::externalReference;
        if (!target.startsWith(pngDataPrefix)) return SvgVerdict::foreignImage;
        const QStringView text = target.sliced(pngDataPrefix.size());
        if (!isBase64Text(text)) return SvgVerdict::foreignImage;
        const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (iconFormatOf(view) != IconFormat::png) return SvgVerdict::foreignImage;
        const std::optional<PixelSize> size = pngHeaderSize(view);
        if (!size) return SvgVerdict::foreignImage;
        if (size->width > maxReadImageSide || size->height > maxReadImageSide) return SvgVerdict::oversizedImage;
        // The sides are widened before multiplying, so the product can't overflow 32 bits; for
        // example, a 300×200 PNG adds 60,000 to the document's total.
        document.imagePixels += std::uint64_t(size->width) * std::uint64_t(size->height);
        if (document.imagePixels > maxSvgImagePixels) return SvgVerdict::oversizedImage;
    }
    return SvgVerdict::drawable;
}

// The name a <use> copies; none when it names something outside the document.
std::optional<QString> copiedName(const QXmlStreamAttributes& attributes) {
    // With several hrefs, one that doesn't start with '#' refuses the <use>, and otherwise the
    // last one names the target. A <use> without an href yields an empty name.
    std::optional<QString> name;
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() != QLatin1StringView("href")) continue;
        const QStringView target = attribute.value().trimmed();
        if (!target.startsWith(u'#')) return std::nullopt;
        name = target.sliced(1).toString();
    }
    return name.value_or(QString());
}

// How many elements the document draws, each copy counted with what it copies: at
// most maxSvgDrawnElements + 1 (more is no use to know); none when a copy copies itself.
std::optional<std::uint64_t> drawnElements(const Document& document) {
    // Each stack entry is visited twice. Unexpanded, it pushes its children and copy targets;
    // expanded, those are done and their counts are summed.
    const std::size_t count = document.elements.size();
    if (count == 0) return 0;
    enum class Mark : std::uint8_t { unseen, open, done };
    std::vector<Mark> marks(count, Mark::unseen);
    std::vector<std::uint64_t> drawn(count, 0);
    const auto targets = [&](int index) {
        const int copied = document.elements[static_cast<std::size_t>(index)].copies;
        return copied < 0 ? QList<int>() : document.named.values(document.copied[static_cast<std::size_t>(copied)]);
    };
    // Depth first without recursion: a node is finished once everything below it and
    // everything it copies is.
    std::vector<std::pair<int, bool>> stack{{0, false}};
    while (!stack.empty()) {
        const auto [index, expanded] = stack.back();
        const auto at = static_cast<std::size_t>(index);
        if (!expanded) {
            if (marks[at] == Mark::done) {
                stack.pop_back();
                continue;
            }
            // A node that is still open is on the current path, so reaching it again means a copy
            // leads back into its own ancestry. A node pushed twice and already finished is simply
            // popped.
            if (marks[at] == Mark::open) return std::nullopt;
            marks[at] = Mark::open;
            stack.back().second = true;
            for (int child = document.elements[at].firstChild; child >= 0;
                 child = document.elements[static_cast<std::size_t>(child)].nextSibling)
                stack.emplace_back(child, false);
            for (const int target : targets(index)) {
                if (marks[static_cast<std::size_t>(target)] == Mark::open) return std::nullopt;
                stack.emplace_back(target, false);
            }
            continue;
        }
        // An element counts itself, all its children, and the largest of its copy targets. For
        // <svg><g id="a"><rect/><rect/></g><use href="#a"/></svg>: g = 1+2 = 3, use = 1+3 = 4, svg
        // = 1+3+4 = 8.
        std::uint64_t total = 1;
        for (int child = document.elements[at].firstChild; child >= 0;
             child = document.elements[static_cast<std::size_t>(child)].nextSibling)
            total += drawn[static_cast<std::size_t>(child)];
        std::uint64_t copy = 0;
        for (const int target : targets(index)) copy = std::max(copy, drawn[static_cast<std::size_t>(target)]);
        // Each term is at most the bound plus one, so the sum can't wrap.
        drawn[at] = std::min(total + copy, maxSvgDrawnElements + 1);
        marks[at] = Mark::done;
        stack.pop_back();
    }
    return drawn[0];
}

} // namespace

SvgVerdict scrutinizeSvg(std::string_view bytes) {
    // fromRawData wraps `bytes` without copying, so they must stay alive while the reader runs,
    // which they do inside this call.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QXmlStreamReader reader(data);
    Document document;
    std::vector<int> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Any processing instruction is refused, a style-sheet instruction among them.
        case QXmlStreamReader::ProcessingInstruction: return SvgVerdict::externalReference;
        case QXmlStreamReader::DTD:
            // Internal entities are allowed; only an entity with a system or public identifier
            // points outside the document.
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) return SvgVerdict::externalReference;
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            if (document.elements.empty() && name != QLatin1StringView("svg")) return SvgVerdict::notSvg;
            // Checked before each new element is added, so at most maxSvgDrawnElements + 1
            // elements are ever stored before the document is refused.
            if (document.elements.size() > maxSvgDrawnElements) return SvgVerdict::tooManyElements;
            const int index = static_cast<int>(document.elements.size());
            Element element;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1StringView("image")) {
                if (const SvgVerdict verdict = imageVerdict(attributes, document); verdict != SvgVerdict::drawable)
                    return verdict;
            } else if (name == QLatin1StringView("use")) {
                const std::optional<QString> copied = copiedName(attributes);
                if (!copied) return SvgVerdict::externalReference;
                element.copies = static_cast<int>(document.copied.size());
                document.copied.push_back(*copied);
            }
            for (const QXmlStreamAttribute& attribute : attributes)
                if (attribute.name() == QLatin1StringView("id")) document.named.insert(attribute.value().toString(), index);
            if (!open.empty()) {
                Element& parent = document.elements[static_cast<std::size_t>(open.back())];
                if (parent.lastChild >= 0) document.elements[static_cast<std::size_t>(parent.lastChild)].nextSibling = index;
                else parent.firstChild = index;
                parent.lastChild = index;
            } else if (index != 0) {
                return SvgVerdict::notSvg; // a second root
            }
            document.elements.push_back(element);
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        default: break;
        }
    }
    // Checked after the loop because atEnd also becomes true on a parse error; a refusal returned
    // inside the loop can come before a later error is found.
    if (reader.hasError() || document.elements.empty()) return SvgVerdict::notSvg;
    const std::optional<std::uint64_t> drawn = drawnElements(document);
    if (!drawn) return SvgVerdict::selfReference;
    if (*drawn > maxSvgDrawnElements) return SvgVerdict::tooManyElements;
    return SvgVerdict::drawable;
}

} // namespace plenwick
