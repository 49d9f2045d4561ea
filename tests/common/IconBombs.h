#pragma once
// Icons built to cost whoever decodes them, each made here from nothing: a few
// kilobytes that decode to gigabytes of pixels or minutes of work. Beside them, honest
// icons of each format the decoder takes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <array>
#include <cstdint>
#include <string>

namespace plenwick::test {

inline void putBigEndian32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

inline void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

inline std::uint32_t crc32Of(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char byte : bytes) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out;
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    putBigEndian32(out, crc32Of(type + data));
    return out;
}

// Bits written first to last, each field from its lowest bit, as deflate packs them.
class BitWriter {
public:
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1);
    }
    // A Huffman code, from its highest bit.
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void zeros(std::uint64_t count) { at_ += count; }
    std::string bytes() const {
        std::string out = bytes_;
        out.resize((at_ + 7) / 8, '\0');
        return out;
    }

private:
    void bit(std::uint32_t b) {
        if (bytes_.size() <= at_ / 8) bytes_.resize(at_ / 8 + 1, '\0');
        if (b) bytes_[at_ / 8] = static_cast<char>(bytes_[at_ / 8] | (1 << (at_ % 8)));
        ++at_;
    }
    std::string bytes_;
    std::uint64_t at_ = 0;
};

// A zlib stream of `size` zero bytes in one dynamic block whose codes make each
// 258-byte repeat two bits: as small as the format allows, written at once.
inline std::string zeroStream(std::uint64_t size) {
    BitWriter w;
    w.put(1, 1); // the last block
    w.put(2, 2); // dynamic codes
    w.put(286 - 257, 5);
    w.put(0, 5);      // one distance code
    w.put(18 - 4, 4); // code length codes given, in their order:
    for (const int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) w.put(length, 3);
    // Code lengths, coded as 18 → 0, 1 → 10, 2 → 11: literal 0 and the end 2 bits,
    // length 258 (code 285) 1 bit, distance 1 1 bit.
    const auto zerosRun = [&](int count) {
        w.code(0, 1);
        w.put(count - 11, 7);
    };
    w.code(3, 2);
    zerosRun(138);
    zerosRun(117);
    w.code(3, 2);
    zerosRun(28);
    w.code(2, 2);
    w.code(2, 2);
    // Literal 0 is 10, the end 11, length 258 is 0 and distance 1 is 0.
    w.code(2, 2);
    const std::uint64_t repeats = (size - 1) / 258;
    w.zeros(2 * repeats);
    for (std::uint64_t i = 1 + repeats * 258; i < size; ++i) w.code(2, 2);
    w.code(3, 2);
    std::string out = std::string("\x78\x9c", 2) + w.bytes();
    putBigEndian32(out, static_cast<std::uint32_t>((size % 65521) << 16 | 1)); // Adler-32 of zeros
    return out;
}

// A transparent PNG of width × height pixels, all of them there: a few hundred KB that
// decode to width × height × 4 bytes.
inline std::string hugePng(int width, int height) {
    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    const std::uint64_t rows = static_cast<std::uint64_t>(height) * (1 + 4 * static_cast<std::uint64_t>(width));
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zeroStream(rows)) +
           pngChunk("IEND", {});
}
inline std::string hugePng(int side) { return hugePng(side, side); }

// A PNG's signature and header alone, as a drawing's check reads it.
inline std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

inline std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// Honest icons, one colour all over.
inline std::string pngOf(int width, int height, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return encoded(image, "PNG");
}
inline std::string xpmOf(int width, int height, const char* colour = "#FF0000") {
    std::string out = "/* XPM */\nstatic char *icon[] = {\n\"" + std::to_string(width) + " " + std::to_string(height) +
                      " 1 1\",\n\"r c " + colour + "\",\n";
    for (int y = 0; y < height; ++y) out += "\"" + std::string(static_cast<std::size_t>(width), 'r') + "\",\n";
    return out + "};\n";
}
inline std::string svgOf(int width, int height, const char* colour = "red") {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"><rect width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" fill=\"" + colour + "\"/></svg>\n";
}

// A drawing of `side` × `side` holding `body`.
inline std::string svgDocument(const std::string& body, int side = 256) {
    const std::string size = std::to_string(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + size +
           "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size + "\">" + body + "</svg>";
}

inline std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// A progressive 2048² JPEG whose last scan, 16 bytes, repeats 10,000 times: each
// repeat is a pass over every block of the image.
inline std::string scanJpeg(int repeats = 10'000) {
    QImage image(2048, 2048, QImage::Format_RGB32);
    image.fill(QColor(120, 130, 140));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    if (!writer.write(image)) return {};
    const std::string jpeg = bytes.toStdString();
    // The markers: the last start of scan, and the end of the image.
    std::size_t lastScan = std::string::npos, end = std::string::npos;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xff) continue;
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (marker == 0xda) lastScan = i;
        if (marker == 0xd9) {
            end = i;
            break;
        }
    }
    if (lastScan == std::string::npos || end == std::string::npos) return {};
    const std::string scan = jpeg.substr(lastScan, end - lastScan);
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < repeats; ++i) out += scan;
    return out + jpeg.substr(end);
}

// An ICO whose directory says 256 × 256 and whose one entry is `png`.
inline std::string icoHolding(const std::string& png) {
    std::string out;
    putLittleEndian(out, 0, 2); // reserved
    putLittleEndian(out, 1, 2); // an icon
    putLittleEndian(out, 1, 2); // one image
    out += std::string("\x00\x00\x00\x00", 4); // 256 × 256, no palette, reserved
    putLittleEndian(out, 1, 2);                // planes
    putLittleEndian(out, 32, 2);               // bits per pixel
    putLittleEndian(out, static_cast<std::uint32_t>(png.size()), 4);
    putLittleEndian(out, 22, 4); // where the image starts
    return out + png;
}

// Rows of text, each at a size of its own, so no glyph drawn is ever drawn again; the
// drawing is `side` wide, the size it is drawn at.
inline std::string svgTextRows(int rows = 3000, int side = 256) {
    std::string body;
    for (int i = 0; i < rows; ++i)
        body += "<text x=\"0\" y=\"" + std::to_string(i % side) + "\" font-size=\"" + std::to_string(40 + i) +
                "\">Mostly harmless glyphs</text>";
    return svgDocument(body, side);
}

inline std::string svgWithImages(const std::string& bytes, const char* type, int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<image x=\"0\" y=\"0\" width=\"256\" height=\"256\" xlink:href=\"data:" + std::string(type) +
                ";base64," + base64(bytes) + "\"/>";
    return svgDocument(body);
}

inline std::string svgOpacityGroups(int groups = 20'000) {
    std::string body;
    for (int i = 0; i < groups; ++i) body += "<g opacity=\"0.5\"><rect width=\"256\" height=\"256\" fill=\"red\"/></g>";
    return svgDocument(body);
}

inline std::string svgThickStrokes(int strokes = 21'000) {
    std::string body;
    for (int i = 0; i < strokes; ++i)
        body += "<path d=\"M0 " + std::to_string(i % 256) + "C64 0 192 256 256 " + std::to_string(255 - i % 256) +
                "\" stroke=\"#00f\" stroke-width=\"200\" fill=\"none\"/>";
    return svgDocument(body);
}

// `levels` of groups, each copying the one below `fanout` times: fanout^levels shapes.
inline std::string svgNestedUse(int levels = 10, int fanout = 10) {
    std::string body = "<defs><rect id=\"l0\" width=\"256\" height=\"256\" fill=\"red\"/>";
    for (int level = 1; level <= levels; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < fanout; ++i) body += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
        body += "</g>";
    }
    return svgDocument(body + "</defs><use xlink:href=\"#l" + std::to_string(levels) + "\"/>");
}

// A drawing within every bound the decoder checks that still takes it longer than its
// limits allow, at any size: one path of 200,000 segments, copied to just under the
// element bound, each copy stroked anew.
inline std::string svgCopiedPath(int side = 256) {
    std::string path = "M0 0";
    for (int i = 0; i < 100'000; ++i) path += "l1 1l-1 0";
    std::string body = "<defs><path id=\"p\" d=\"" + path + "\" stroke=\"red\" stroke-width=\"3\" fill=\"none\"/></defs>";
    for (int i = 0; i < 4'900; ++i) body += "<use xlink:href=\"#p\"/>";
    return svgDocument(body, side);
}

// An XPM whose values line says 30,000 × 30,000 and which holds one row.
inline std::string hugeXpm() {
    return "/* XPM */\nstatic char *bomb[] = {\n\"30000 30000 1 1\",\n\"a c #FF0000\",\n\"" + std::string(64, 'a') +
           "\"\n};\n";
}

// A GIF of 2048 × 2048 with `frames` frames, each a full-size image of a few bytes.
inline std::string manyFrameGif(int frames = 20'000) {
    std::string out = "GIF89a";
    putLittleEndian(out, 2048, 2);
    putLittleEndian(out, 2048, 2);
    out += std::string("\x80\x00\x00", 3);             // a global palette of two colours
    out += std::string("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    for (int i = 0; i < frames; ++i) {
        out += std::string("\x21\xf9\x04\x00\x01\x00\x00\x00", 8); // 1/100 s each
        out += ',';
        putLittleEndian(out, 0, 2);
        putLittleEndian(out, 0, 2);
        putLittleEndian(out, 2048, 2);
        putLittleEndian(out, 2048, 2);
        out += '\0';
        out += '\x02';                            // code size
        out += std::string("\x02\x44\x01\x00", 4); // a clear code, a pixel, the end
    }
    return out + ';';
}

} // namespace plenwick::test
