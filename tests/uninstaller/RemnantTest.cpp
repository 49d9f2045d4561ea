#include "uninstaller/Remnant.h"

#include "DiskUsageReference.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace plenwick;
using plenwick::test::walkedDiskUsage;

namespace {

Remnant remnant(std::string url, Remnant::Kind kind, std::int64_t size,
                Remnant::Confidence confidence = Remnant::Confidence::certain) {
    return Remnant{std::move(url), kind, confidence, false, size};
}

void writeFile(const std::string& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }

std::int64_t blocksOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

} // namespace

TEST(Remnant, KindsTitlesAndEquality) {
    EXPECT_EQ(Remnant::kindFromRaw(8), Remnant::Kind::state);
    EXPECT_EQ(Remnant::kindFromRaw(9), Remnant::Kind::program);
    EXPECT_FALSE(Remnant::kindFromRaw(10).has_value());
    EXPECT_FALSE(Remnant::kindFromRaw(-1).has_value());
    ASSERT_EQ(Remnant::allKinds().size(), 10u);
    // What a Linux user calls the places the leftovers come from.
    EXPECT_STREQ(Remnant::title(Remnant::Kind::settings), "Settings");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::data), "Data");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::cache), "Caches");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::state), "State and logs");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::flatpakData), "Flatpak data");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::dotEntry), "Hidden in your home folder");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::desktopEntry), "Menu entries");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::icon), "Icons");
    // Autostart entries start at login, system services at boot: the title holds for both.
    EXPECT_STREQ(Remnant::title(Remnant::Kind::startsOnItsOwn), "Starts on its own");
    EXPECT_STREQ(Remnant::title(Remnant::Kind::program), "Program");

    // Same url, different confidence: different values, same identity.
    const Remnant a = remnant("/L/Caches/x", Remnant::Kind::cache, 1);
    const Remnant b = remnant("/L/Caches/x", Remnant::Kind::cache, 1, Remnant::Confidence::possible);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
}

TEST(Remnant, SortsByKindThenSizeThenPath) {
    std::vector<Remnant> list{
        remnant("/b", Remnant::Kind::cache, 10'000),
        remnant("/z", Remnant::Kind::cache, 2'000'000'000),
        remnant("/p2", Remnant::Kind::settings, 1),
        remnant("/a", Remnant::Kind::cache, 10'000),
        remnant("/p1", Remnant::Kind::settings, 1),
    };
    sortRemnants(list);
    std::vector<std::string> order;
    for (const Remnant& r : list) order.push_back(r.url);
    EXPECT_EQ(order, (std::vector<std::string>{"/p1", "/p2", "/z", "/a", "/b"}));
}

TEST(Remnant, PathAndNameTests) {
    // Inside: the immediate parent or any further one is in the set.
    EXPECT_FALSE(isOutsideAllPaths("/var/cache/x/y", {"/var/cache/x"}));
    EXPECT_FALSE(isOutsideAllPaths("/var/cache/x/y/z", {"/var/cache/x"}));
    // Outside: whole components only, never the path itself, never "/".
    EXPECT_TRUE(isOutsideAllPaths("/var/cache/x/y", {"/var/cach"}));
    EXPECT_TRUE(isOutsideAllPaths("/var/cache/xy", {"/var/cache/x"}));
    EXPECT_TRUE(isOutsideAllPaths("/var/cache/x", {"/var/cache/x"}));
    EXPECT_TRUE(isOutsideAllPaths("/var", {"/"}));
    EXPECT_TRUE(setContainsIgnoringCase({"Foo", "com.Example.App"}, "COM.example.app"));
    EXPECT_FALSE(setContainsIgnoringCase({"Foo"}, "Fo"));
    EXPECT_TRUE(setContainsIgnoringCase({"Caf\xc3\xa9"}, "CAF\xc3\x89"));
    // Names that are not UTF-8 compare by their bytes, not by a shared replacement character.
    EXPECT_FALSE(setContainsIgnoringCase({"Foo\xfe"}, "Foo\xff"));
    EXPECT_FALSE(setContainsIgnoringCase({"Foo\xef\xbf\xbd"}, "Foo\xff"));
    EXPECT_FALSE(setContainsIgnoringCase({"Foo\xff"}, "Foo\xef\xbf\xbd"));
    EXPECT_TRUE(setContainsIgnoringCase({"FOO\xff"}, "foo\xff"));
}

TEST(Remnant, AllocatedSizeCountsFilesNotLinksOrUnreadable) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString(), tree = base + "/tree";
    std::filesystem::create_directories(tree + "/sub/deeper");
    std::filesystem::create_directory(base + "/empty");
    writeFile(tree + "/a", 10'000);
    writeFile(tree + "/sub/deeper/b", 20'000);
    std::filesystem::create_hard_link(tree + "/a", tree + "/sub/a-again");
    std::filesystem::create_directory_symlink(tree, base + "/link");

    // As du counts: every folder's own blocks, the file of two names once.
    EXPECT_EQ(allocatedSize(tree), blocksOf(tree) + blocksOf(tree + "/sub") + blocksOf(tree + "/sub/deeper") +
                                       blocksOf(tree + "/a") + blocksOf(tree + "/sub/deeper/b"));
    EXPECT_EQ(allocatedSize(tree), walkedDiskUsage(tree));
    EXPECT_EQ(allocatedSize(tree + "/a"), blocksOf(tree + "/a"));
    EXPECT_EQ(allocatedSize(base + "/empty"), blocksOf(base + "/empty"));
    EXPECT_EQ(allocatedSize(base + "/link"), blocksOf(base + "/link"));
    EXPECT_EQ(allocatedSize(base + "/missing"), 0);
    // Stopped before it starts: nothing below the folder is read.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(allocatedSize(tree, stop.get_token()), blocksOf(tree));

    // A folder that can't be read takes its own blocks, not what it holds, as du counts
    // it; so does a leftover that is such a folder itself.
    ::chmod(base.c_str(), 0755);
    ::chmod(tree.c_str(), 0755);
    ::chmod((tree + "/sub").c_str(), 0755);
    ::chmod((tree + "/sub/deeper").c_str(), 0);
    const std::string outcome = plenwick::test::asNobody([&]() -> std::string {
        std::string out;
        if (const auto size = allocatedSize(tree); size != walkedDiskUsage(tree) ||
                                                   size != blocksOf(tree) + blocksOf(tree + "/sub") +
                                                               blocksOf(tree + "/sub/deeper") + blocksOf(tree + "/a"))
            out += "the tree is sized " + std::to_string(size) + "; ";
        if (const auto size = allocatedSize(tree + "/sub/deeper"); size != blocksOf(tree + "/sub/deeper"))
            out += "the unreadable folder is sized " + std::to_string(size) + "; ";
        return out;
    });
    ::chmod((tree + "/sub/deeper").c_str(), 0755);
    EXPECT_EQ(outcome, "");
}

TEST(Remnant, AllocatedSizeNeverFollowsAFolderSwappedForALink) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString(), tree = base + "/tree", outside = base + "/outside";
    std::filesystem::create_directories(outside);
    writeFile(outside + "/big", 1 << 20);
    // Empty files beside them widen the gap between listing the folders and opening
    // them (made first: some file systems list the newest entries first).
    std::filesystem::create_directories(tree);
    for (int i = 0; i < 500; ++i) writeFile(tree + "/f" + std::to_string(i), 0);
    constexpr int swapped = 16;
    for (int i = 0; i < swapped; ++i) std::filesystem::create_directories(tree + "/sub" + std::to_string(i));
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (int i = 0; !done.load(); i = (i + 1) % swapped) {
            const std::string sub = tree + "/sub" + std::to_string(i), parked = base + "/parked";
            ::rename(sub.c_str(), parked.c_str());
            ::symlink(outside.c_str(), sub.c_str());
            std::this_thread::yield();
            ::unlink(sub.c_str());
            ::rename(parked.c_str(), sub.c_str());
        }
    });
    const std::int64_t away = blocksOf(outside + "/big");
    int escaped = 0;
    for (int run = 0; run < 100; ++run)
        if (allocatedSize(tree) >= away) ++escaped;
    done = true;
    swapper.join();
    EXPECT_EQ(escaped, 0);
}

TEST(Remnant, AllocatedSizeOfADeepBushyTreeIsWhole) {
    // Deeper than the folders the walk keeps open, with a side folder waiting at every
    // level: those let go are opened again and still counted.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/tree";
    const std::string tree = folder;
    for (int level = 0; level < 150; ++level) {
        for (const char* side : {"s", "t"}) {
            std::filesystem::create_directories(folder + "/" + side);
            writeFile(folder + "/" + side + "/file", 100);
        }
        folder += "/n";
    }
    std::filesystem::create_directories(folder);
    EXPECT_EQ(allocatedSize(tree), walkedDiskUsage(tree));
    EXPECT_EQ(allocatedSize(tree + "/n/n/s"), blocksOf(tree + "/n/n/s") + blocksOf(tree + "/n/n/s/file"));
}

TEST(Remnant, AllocatedSizeReadsOnWhereAFolderLetGoLeftOff) {
    // A folder of more subfolders than the walk takes at once, each of them deeper
    // than the folders it keeps open: the wide folder is let go and opened again many
    // times, and reads on from where it was each time, counting every entry once.
    QTemporaryDir dir;
    const std::string tree = dir.path().toStdString() + "/wide";
    for (int i = 0; i < 100; ++i) {
        std::string folder = tree + "/" + std::to_string(i);
        if (i % 10 == 0)
            for (int level = 0; level < 70; ++level) folder += "/d";
        std::filesystem::create_directories(folder);
        writeFile(folder + "/file", 100);
        writeFile(tree + "/f" + std::to_string(i), 100);
    }
    EXPECT_EQ(allocatedSize(tree), walkedDiskUsage(tree));
}

TEST(Remnant, AllocatedSizeGoesNoDeeperThanItsBound) {
    // A chain of folders deeper than any real tree (and than a path may be long), made
    // folder by folder: what lies below the bound is not counted.
    QTemporaryDir dir;
    const std::string tree = dir.path().toStdString() + "/chain";
    ASSERT_EQ(::mkdir(tree.c_str(), 0755), 0);
    const std::string shallow = tree + "/d/d/d/d/d";
    const auto bytesAt = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return static_cast<std::int64_t>(st.st_blocks) * 512;
    };
    std::int64_t deeper = 0; // what lies more than the bound's levels below the tree
    int fd = ::open(tree.c_str(), O_RDONLY | O_DIRECTORY);
    for (std::size_t level = 1; fd >= 0 && level <= maxSizeWalkDepth + 8; ++level) {
        ::mkdirat(fd, "d", 0755);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        if (fd >= 0 && level > maxSizeWalkDepth) deeper += bytesAt(fd);
    }
    ASSERT_GE(fd, 0);
    const int bottom = ::openat(fd, "file", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(bottom, 0);
    ASSERT_EQ(::write(bottom, std::string(100, 'x').data(), 100), 100);
    deeper += bytesAt(bottom);
    ::close(bottom);
    ::close(fd);
    writeFile(shallow + "/file", 100);
    const std::int64_t whole = walkedDiskUsage(tree);
    EXPECT_EQ(allocatedSize(tree), walkedDiskUsage(tree, maxSizeWalkDepth));
    EXPECT_EQ(allocatedSize(tree), whole - deeper);
    EXPECT_GT(deeper, 0);

    // Taken down folder by folder, as no path reaches the bottom.
    std::vector<int> chain{::open(tree.c_str(), O_RDONLY | O_DIRECTORY)};
    while (chain.back() >= 0) chain.push_back(::openat(chain.back(), "d", O_RDONLY | O_DIRECTORY));
    chain.pop_back();
    ::unlinkat(chain.back(), "file", 0);
    for (; chain.size() > 1; chain.pop_back()) {
        ::close(chain.back());
        ::unlinkat(chain[chain.size() - 2], "d", AT_REMOVEDIR);
    }
    ::close(chain.back());
}
