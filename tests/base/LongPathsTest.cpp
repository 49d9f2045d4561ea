/*
 * Checks that paths longer than PATH_MAX can still be opened, stat'd and named again from an open
 * folder descriptor, using a tree built by makeDeepFile. The first test also enters the tree
 * through a symlink and expects the name found to be the real path. The second runs in a child
 * process that has its own mount namespace, so a tmpfs can be mounted over a temp folder without
 * touching the host; it checks that the upward walk reaches the right path across that mount
 * point.
 */
#include "base/Descriptor.h"
#include "base/FileIdentity.h"
#include "base/LongPaths.h"

#include "common/DeepTree.h"
#include "common/MountNamespace.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sched.h>
#include <sys/mount.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// The folder holding the file at `path`.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

} // namespace

TEST(LongPaths, DeepFoldersAreOpenedAndNamedByDescriptors) {
    TempFolder base;
    const std::string deep = makeDeepFile(base.path(), "file", "bytes");
    // Guards the premise: a path within PATH_MAX would not exercise the long-path handling at all.
    ASSERT_GT(deep.size(), std::size_t{PATH_MAX});

    const Descriptor folder(openFolderAnyLength(folderOf(deep)));
    ASSERT_TRUE(folder) << errno;
    EXPECT_EQ(pathOfOpenFolder(folder.get()), folderOf(deep));
    struct stat st {};
    ASSERT_EQ(lstatAnyLength(deep, st), 0);
    // "bytes" is five bytes long, so the size shows that lstat reached the right file.
    EXPECT_EQ(st.st_size, 5);
    // A missing entry is expected to fail the way lstat does, returning -1 with errno set to
    // ENOENT.
    EXPECT_EQ(lstatAnyLength(deep + "-missing", st), -1);
    EXPECT_EQ(errno, ENOENT);

    // A link on the way is followed, and the path found is the folder's own.
    ASSERT_EQ(::symlink(base.path().c_str(), (base / "link").c_str()), 0);
    // The same deep path, but entered through the link at the top instead of through base.
    const std::string throughLink = base / "link" + deep.substr(base.path().size());
    const Descriptor linked(openFolderAnyLength(folderOf(throughLink)));
    ASSERT_TRUE(linked);
    EXPECT_EQ(pathOfOpenFolder(linked.get()), folderOf(deep));
    removeTreeBelow(base.path());
}

TEST(LongPaths, TheWayUpCrossesMountPoints) {
    TempFolder point;
    const std::string outcome = inChild([&]() -> std::string {
        // Returns the shared sentinel so the parent can skip the test rather than fail it.
        if (!enterMountNamespace()) return noMountNamespace;
        if (::mount("tmpfs", point.path().c_str(), "tmpfs", 0, "size=4m") != 0) return "cannot mount a tmpfs";
        const std::string deep = makeDeepFile(point.path(), "file", "x");
        const Descriptor folder(openFolderAnyLength(folderOf(deep)));
        const std::optional<std::string> found = folder ? pathOfOpenFolder(folder.get()) : std::nullopt;
        if (!found) return "not found";
        if (*found != folderOf(deep)) return "found " + found->substr(0, 80);
        const Descriptor top(openFolderAnyLength(point.path()));
        const Descriptor above(openFolderAnyLength(folderOf(point.path())));
        // Confirms that the tmpfs really is a separate mount, so the walk up really did cross a
        // mount point.
        if (mountIdentity(top.get()) == mountIdentity(above.get())) return "one mount";
        return {};
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
}
