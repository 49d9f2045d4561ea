// A drawing is handed to the renderer only when it refers to nothing outside itself and
// can't multiply its own shapes: each way the renderer would read a file, decode a
// foreign image or copy without end is refused, and honest drawings pass.

#include "icondecoder/IconBounds.h"
#include "icondecoder/SvgScrutiny.h"

#include "common/IconBombs.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Turns each verdict into a word so a failed expectation prints readably; "?" for a value outside
// the cases.
std::string verdict(const std::string& svg) {
    switch (scrutinizeSvg(svg)) {
    case SvgVerdict::drawable: return "drawable";
    case SvgVerdict::notSvg: return "not svg";
    case SvgVerdict::externalReference: return "external";
    case SvgVerdict::foreignImage: return "foreign image";
    case SvgVerdict::oversizedImage: return "oversized image";
    case SvgVerdict::tooManyElements: return "too many";
    case SvgVerdict::selfReference: return "self";
    }
    return "?";
}

// A 16 × 16 image element pointing at `href`, to be placed inside a document.
std::string image(const std::string& href) { return "<image width=\"16\" height=\"16\" xlink:href=\"" + href + "\"/>"; }

// A document drawing exactly `count` elements, the root included.
std::string elements(std::uint64_t count) {
    std::string body;
    // Starts at one because the root counts as the first element: a count of 3 gives two groups
    // and the root.
    for (std::uint64_t i = 1; i < count; ++i) body += "<g/>";
    return svgDocument(body);
}

} // namespace

TEST(SvgScrutiny, HonestDrawingsPass) {
    EXPECT_EQ(verdict(svgOf(48, 48)), "drawable");
    // References by #id inside the document, both through xlink:href and url(), are allowed.
    EXPECT_EQ(verdict(svgDocument("<defs><linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient>"
                                  "<path id=\"p\" d=\"M0 0L9 9\"/></defs><use xlink:href=\"#p\" fill=\"url(#g)\"/>"
                                  "<use xlink:href=\"#p\" x=\"4\"/>")),
              "drawable");
    // An entity defined in the document itself, with no SYSTEM identifier, reads nothing outside
    // it.
    EXPECT_EQ(verdict("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]>"
                      "<svg xmlns=\"&ns;\"><text>Hi</text></svg>"),
              "drawable")
        << "an entity of the document's own";
    // A PNG carried in a data URL is part of the document and is taken.
    EXPECT_EQ(verdict(svgDocument(image("data:image/png;base64," + base64(pngOf(16, 16))))), "drawable");
    EXPECT_EQ(verdict(svgDocument(image(""))), "drawable") << "an image of nothing reads nothing";
}

TEST(SvgScrutiny, NothingOutsideTheDocumentIsRead) {
    EXPECT_EQ(verdict(svgDocument(image("/home/someone/secret.png"))), "external");
    EXPECT_EQ(verdict(svgDocument(image("file:///etc/passwd"))), "external");
    EXPECT_EQ(verdict(svgDocument(image("relative.png"))), "external");
    EXPECT_EQ(verdict(svgDocument("<image href=\"/dev/zero\"/>")), "external") << "href without its prefix too";
    // A stylesheet processing instruction before the markup counts as a reference too.
    EXPECT_EQ(verdict("<?xml-stylesheet type=\"text/css\" href=\"/dev/zero\"?>" + svgOf(4, 4)), "external");
    // An external entity would make the parser read the named file.
    EXPECT_EQ(verdict("<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><svg>&x;</svg>"), "external");
    // A fragment of another file still reads that file.
    EXPECT_EQ(verdict(svgDocument("<use xlink:href=\"other.svg#shape\"/>")), "external");
}

TEST(SvgScrutiny, AnEmbeddedImageIsAPngWithinTheBoundsOrNothing) {
    const std::string jpeg = encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG");
    EXPECT_EQ(verdict(svgDocument(image("data:image/jpeg;base64," + base64(jpeg)))), "foreign image");
    // The media type says PNG, but the bytes decide.
    EXPECT_EQ(verdict(svgDocument(image("data:image/png;base64," + base64(jpeg)))), "foreign image") << "by its bytes";
    // The PNG before the first marker would pass, so the check has to look at what follows the
    // last one, where the JPEG is.
    EXPECT_EQ(verdict(svgDocument(image("data:image/png;base64," + base64(pngOf(4, 4)) + ",base64," + base64(jpeg)))),
              "foreign image")
        << "the renderer decodes what follows the last \"base64,\"";
    // A data URL that is not base64 is refused, even though its text begins with the PNG
    // signature.
    EXPECT_EQ(verdict(svgDocument(image("data:image/png,%89PNG"))), "foreign image");
    EXPECT_EQ(verdict(svgDocument(image("data:image/bmp;base64," + base64(encoded(QImage(4, 4, QImage::Format_RGB32), "BMP"))))),
              "foreign image");
    // A side of maxReadImageSide and one more; the pixels of all images, at their bound and past it.
    const auto png = [](std::uint32_t width, std::uint32_t height) {
        // A PNG header alone carries the sides, so the bounds can be judged without any pixels.
        return image("data:image/png;base64," + base64(pngHeaderOnly(width, height)));
    };
    EXPECT_EQ(verdict(svgDocument(png(maxReadImageSide, 1))), "drawable");
    EXPECT_EQ(verdict(svgDocument(png(maxReadImageSide + 1, 1))), "oversized image");
    EXPECT_EQ(verdict(svgDocument(png(maxReadImageSide, maxReadImageSide))), "drawable");
    // Together the images may hold at most maxReadImageSide² pixels; a single pixel more is
    // oversized.
    EXPECT_EQ(verdict(svgDocument(png(maxReadImageSide, maxReadImageSide) + png(1, 1))), "oversized image");
    // Two images of 1024 × 2048 make 4,194,304 pixels, and that is expected to stay within the
    // bound.
    EXPECT_EQ(verdict(svgDocument(png(1024, 2048) + png(1024, 2048))), "drawable");
}

TEST(SvgScrutiny, CopiesCountAsTheShapesTheyDrawAndNeverCopyThemselves) {
    EXPECT_EQ(verdict(elements(maxSvgDrawnElements)), "drawable");
    EXPECT_EQ(verdict(elements(maxSvgDrawnElements + 1)), "too many");
    // Nested copies are counted by the shapes they would draw, not by their length in the text.
    EXPECT_EQ(verdict(svgNestedUse(10, 10)), "too many") << "ten billion shapes in a few kilobytes";
    EXPECT_EQ(verdict(svgNestedUse(3, 10)), "drawable") << "a thousand copies";
    // A group of nine elements (itself and eight shapes) copied `uses` times.
    const auto copies = [](int uses) {
        std::string body = "<defs><g id=\"g\">";
        for (int i = 0; i < 8; ++i) body += "<rect/>";
        body += "</g></defs>";
        for (int i = 0; i < uses; ++i) body += "<use xlink:href=\"#g\"/>";
        return svgDocument(body);
    };
    // The root, <defs> and the group's nine, then ten for each copy (itself and the group).
    EXPECT_EQ(verdict(copies(static_cast<int>((maxSvgDrawnElements - 11) / 10))), "drawable");
    EXPECT_EQ(verdict(copies(static_cast<int>((maxSvgDrawnElements - 11) / 10) + 1)), "too many");
    // A group holding a copy of itself would copy without end.
    EXPECT_EQ(verdict(svgDocument("<g id=\"a\"><use xlink:href=\"#a\"/></g>")), "self");
    // Two groups that copy each other form a cycle just as one does.
    EXPECT_EQ(verdict(svgDocument("<g id=\"a\"><use xlink:href=\"#b\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g>")),
              "self");
    // A use element pointing at its own id is a cycle too.
    EXPECT_EQ(verdict(svgDocument("<use id=\"u\" xlink:href=\"#u\"/>")), "self");
    // An id that names no element reads nothing outside and forms no cycle, so the drawing is
    // taken.
    EXPECT_EQ(verdict(svgDocument("<use xlink:href=\"#nowhere\"/>")), "drawable");
}

TEST(SvgScrutiny, OnlyAWellFormedSvgDocumentIsADrawing) {
    // An XML document whose root is not svg is refused.
    EXPECT_EQ(verdict("<html><body/></html>"), "not svg");
    // Tags that do not match make the document ill-formed.
    EXPECT_EQ(verdict("<svg><g></svg>"), "not svg");
    // Two root elements make the document ill-formed.
    EXPECT_EQ(verdict("<svg/><svg/>"), "not svg");
    EXPECT_EQ(verdict(""), "not svg");
}
