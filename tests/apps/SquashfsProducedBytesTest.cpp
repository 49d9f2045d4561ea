#include "apps/SquashfsImage.h"

#include "common/AppImageFixture.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

constexpr std::uint64_t cap = SquashfsImage::maxBytesProduced;
// Larger than anything the image may produce, so only the image's own bound refuses.
constexpr std::size_t anySize = 64 * 1024 * 1024;
// Room for the listings and inodes, which the image produces too, a few KB a read.
constexpr std::uint64_t metadataRoom = 512 * 1024;

// The image of an AppImage written to `path`, open for reading.
struct OpenImage {
    explicit OpenImage(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd >= 0) image = SquashfsImage::open(fd, appImageStub().size());
    }
    ~OpenImage() {
        image.reset();
        if (fd >= 0) ::close(fd);
    }
    OpenImage(const OpenImage&) = delete;
    OpenImage& operator=(const OpenImage&) = delete;

    int fd;
    std::unique_ptr<SquashfsImage> image;
};

const std::string toolEntry = "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\n";

} // namespace

// A few KB on disk stand for more than the image may produce: entries whose blocks
// are all holes, read as zeros without a byte read from the file.
TEST(SquashfsProducedBytesTest, AnImageProducesNoMoreThanItsCapAcrossAllItsReads) {
    TempFolder dir;
    const std::string over = dir / "Over.AppImage";
    writeFile(over, appImage({ImageNode::sparse("foo.desktop", cap + 1), ImageNode::file("tool.desktop", toolEntry)}));
    ASSERT_LT(std::filesystem::file_size(over), 64 * 1024u) << "the image should cost little on disk";
    {
        OpenImage opened(over);
        ASSERT_TRUE(opened.image);
        EXPECT_FALSE(opened.image->readFile("foo.desktop", anySize)) << "one byte over the cap";
        // Refused before anything was produced: the small entry still reads.
        EXPECT_EQ(opened.image->readFile("tool.desktop", anySize), toolEntry);
    }

    // Nearly the cap reads; what then goes past it is refused.
    const std::string whole = dir / "Whole.AppImage";
    writeFile(whole, appImage({ImageNode::sparse("a.desktop", cap - metadataRoom),
                               ImageNode::sparse("b.desktop", 2 * metadataRoom)}));
    {
        OpenImage opened(whole);
        ASSERT_TRUE(opened.image);
        const std::optional<std::string> bytes = opened.image->readFile("a.desktop", anySize);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), cap - metadataRoom);
        EXPECT_EQ(bytes->find_first_not_of('\0'), std::string::npos);
        EXPECT_FALSE(opened.image->readFile("b.desktop", anySize)) << "the cap is spent";
    }

    // Reads that fit one by one stop at the cap together: of five files of nearly a
    // quarter of it each, four read, and the image refuses the rest, again and again.
    const std::string quarters = dir / "Quarters.AppImage";
    const std::uint64_t quarter = (cap - metadataRoom) / 4;
    std::vector<ImageNode> top;
    for (int i = 0; i < 5; ++i) top.push_back(ImageNode::sparse("q" + std::to_string(i), quarter));
    writeFile(quarters, appImage(top));
    {
        OpenImage opened(quarters);
        ASSERT_TRUE(opened.image);
        std::uint64_t produced = 0;
        int refused = 0;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 5; ++i) {
                const auto bytes = opened.image->readFile("q" + std::to_string(i), anySize);
                if (bytes) produced += bytes->size();
                else ++refused;
            }
        EXPECT_EQ(produced, 4 * quarter);
        EXPECT_EQ(refused, 11);
    }
    // Each image has its own cap: a new one reads again.
    OpenImage again(quarters);
    ASSERT_TRUE(again.image);
    EXPECT_TRUE(again.image->readFile("q4", anySize));
}
