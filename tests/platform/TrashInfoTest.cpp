#include "platform/Trash.h"
#include "platform/TrashInfo.h"

#include <QDateTime>

#include "common/MountNamespace.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plenwick;
using namespace plenwick::test;

TEST(TrashInfo, ThePathKeyIsReadDecodedFromItsGroupOnly) {
    EXPECT_EQ(trashInfoPath("[Trash Info]\nPath=/home/u/My%20App.app\nDeletionDate=2024-01-01T10:00:00\n"),
              std::string("/home/u/My App.app"));
    EXPECT_EQ(trashInfoPath("[Trash Info]\r\nDeletionDate=x\r\nPath=/a/Caf%C3%A9%ff\r\n"), std::string("/a/Caf\xC3\xA9\xFF"));
    EXPECT_EQ(trashInfoPath("[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\n"), std::string("/right"));
    EXPECT_FALSE(trashInfoPath("Path=/outside/any/group\n"));
    EXPECT_FALSE(trashInfoPath("[Trash Info]\nPath=/bad%2\n"));
    EXPECT_FALSE(trashInfoPath("[Trash Info]\nPath=/bad%zz\n"));
    EXPECT_FALSE(trashInfoPath("[Trash Info]\nPath=/a%00b\n"));
    EXPECT_FALSE(trashInfoPath("[Trash Info]\nPath=\n"));
}

TEST(TrashInfo, ATrashedItemNamesWhereItCameFrom) {
    TempFolder data, items;
    setenv("XDG_DATA_HOME", (data / "share").c_str(), 1);
    std::filesystem::create_directories(items / "Apps/Odd #1%.app/Contents");
    const std::string moved = moveToTrash(items / "Apps/Odd #1%.app");
    EXPECT_EQ(originalPathOfTrashedItem(moved), items / "Apps/Odd #1%.app");
    // Whatever path leads to the Trash.
    std::filesystem::create_directory_symlink(data / "share/Trash", items / "TrashLink");
    EXPECT_EQ(originalPathOfTrashedItem(items / "TrashLink/files/Odd #1%.app"), items / "Apps/Odd #1%.app");

    // Not in a files/ folder, no info, or an info that is not a plain file: nothing.
    EXPECT_FALSE(originalPathOfTrashedItem(items / "Apps"));
    std::filesystem::create_directories(data / "share/Trash/files/Lost.app");
    EXPECT_FALSE(originalPathOfTrashedItem(data / "share/Trash/files/Lost.app"));
    ASSERT_EQ(mkfifo((data / "share/Trash/info/Lost.app.trashinfo").c_str(), 0600), 0);
    EXPECT_FALSE(originalPathOfTrashedItem(data / "share/Trash/files/Lost.app")) << "a fifo is never waited on";

    // An unpacked archive's files/ and info/, also named as a mount's Trash but not
    // at a mount's top, are no Trash.
    const std::string uid = std::to_string(getuid());
    for (const std::string& fake : {items / "Downloads/arc", items / "Downloads/arc/.Trash-" + uid}) {
        std::filesystem::create_directories(fake + "/files");
        std::filesystem::create_directories(fake + "/info");
        writeFile(fake + "/files/tool.desktop", "[Desktop Entry]\n");
        writeFile(fake + "/info/tool.desktop.trashinfo",
                  "[Trash Info]\nPath=" + (data / "share/applications/tool.desktop") + "\n");
        EXPECT_FALSE(originalPathOfTrashedItem(fake + "/files/tool.desktop")) << fake;
    }
    unsetenv("XDG_DATA_HOME");
}

// A mount's Trash, at the top of a tmpfs mounted in a namespace of the test's own:
// $topdir/.Trash-$uid, or $topdir/.Trash/$uid in a sticky .Trash. The same folders
// below the top, another user's, or in a .Trash anyone may rename in, are no Trash.
TEST(TrashInfo, AMountsTrashRecordsPathsBelowItsTop) {
    TempFolder top;
    const std::string outcome = inChild([&]() -> std::string {
        if (!enterMountNamespace()) return noMountNamespace;
        if (mount("tmpfs", top.path().c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return "no tmpfs";
        const std::string uid = std::to_string(getuid()), other = std::to_string(getuid() + 1);
        mkdir((top / ".Trash").c_str(), 01777);
        chmod((top / ".Trash").c_str(), 01777);
        const auto trashed = [&](const std::string& trash) {
            std::filesystem::create_directories(trash + "/files/Tool.app");
            std::filesystem::create_directories(trash + "/info");
            writeFile(trash + "/info/Tool.app.trashinfo", "[Trash Info]\nPath=Apps/Tool.app\n");
            return originalPathOfTrashedItem(trash + "/files/Tool.app");
        };
        std::string out;
        for (const std::string& trash : {top / ".Trash-" + uid, top / ".Trash/" + uid})
            if (trashed(trash) != top / "Apps/Tool.app") out += trash + " names no place; ";
        for (const std::string& trash : {top / "elsewhere", top / "sub/.Trash-" + uid, top / ".Trash-" + other,
                                         top / ".Trash/" + other, top / "sub/.Trash/" + uid})
            if (trashed(trash)) out += trash + " is taken for a Trash; ";
        chmod((top / ".Trash").c_str(), 0777);
        if (trashed(top / ".Trash/" + uid)) out += "a .Trash that is not sticky is taken for a Trash; ";
        return out;
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
}

// A mount's Trash speaks for that mount alone: whoever wrote the medium wrote its
// records, so a record naming a path off the mount (by an absolute path, by ".." past
// its top, or through a link on the mount to a folder elsewhere) is not trusted.
TEST(TrashInfo, AMountsTrashNamesPathsOnThatMountOnly) {
    TempFolder top, home;
    std::filesystem::create_directories(home / "Applications");
    const std::string outcome = plenwick::test::inMountNamespace([&]() -> std::string {
        if (mount("tmpfs", top.path().c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return "no tmpfs";
        const std::string trash = top / (".Trash-" + std::to_string(getuid()));
        std::filesystem::create_directories(trash + "/files");
        std::filesystem::create_directories(trash + "/info");
        for (const std::string& folder : {trash, trash + "/files", trash + "/info"}) chmod(folder.c_str(), 0700);
        std::filesystem::create_directories(top / "Apps");
        std::filesystem::create_directory_symlink(home / "Applications", top / "Linked");
        const auto recorded = [&](const std::string& path) {
            writeFile(trash + "/files/Foliate.AppImage", "x");
            writeFile(trash + "/info/Foliate.AppImage.trashinfo", "[Trash Info]\nPath=" + path + "\n");
            return originalPathOfTrashedItem(trash + "/files/Foliate.AppImage");
        };
        std::string out;
        for (const std::string& path : std::vector<std::string>{home / "Applications/Foliate.AppImage", "../../" + (home / "Applications/F"),
                                        top / "Apps/../../elsewhere/F", "Linked/Foliate.AppImage",
                                        top / "Linked/Foliate.AppImage", "/Foliate.AppImage"})
            if (recorded(path)) out += path + " is trusted; ";
        if (recorded(top / "Apps/Foliate.AppImage") != top / "Apps/Foliate.AppImage") out += "an absolute path on it is not; ";
        if (recorded("Apps/Gone/Foliate.AppImage") != top / "Apps/Gone/Foliate.AppImage") out += "a path below a folder gone is not; ";
        return out;
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
}

// On a shared mount anyone may make a folder named for the user's Trash and fill it
// with records; so may anyone in one the user left writable to others. Neither says
// where anything came from.
TEST(TrashInfo, AMountsTrashAnotherUserMadeOrMayWriteSaysNothing) {
    TempFolder top;
    const std::string outcome = inChild([&]() -> std::string {
        if (getuid() != 0) return "not root";
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no mount namespace";
        if (mount("tmpfs", top.path().c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return "no tmpfs";
        const uid_t other = 4242;
        const std::string uid = std::to_string(getuid());
        mkdir((top / ".Trash").c_str(), 01777);
        chmod((top / ".Trash").c_str(), 01777);
        // A Trash made as the user's, then changed as `change` says; what its record says.
        const auto trashed = [&](const std::string& trash, const std::function<void()>& change) {
            std::filesystem::remove_all(trash);
            std::filesystem::create_directories(trash + "/files/Tool.app");
            std::filesystem::create_directories(trash + "/info");
            writeFile(trash + "/info/Tool.app.trashinfo", "[Trash Info]\nPath=Apps/Tool.app\n");
            change();
            return originalPathOfTrashedItem(trash + "/files/Tool.app");
        };
        std::string out;
        for (const std::string& trash : {top / ".Trash-" + uid, top / ".Trash/" + uid}) {
            if (trashed(trash, [] {}) != top / "Apps/Tool.app") out += trash + " of the user's names no place; ";
            const std::vector<std::pair<std::string, std::function<void()>>> others{
                {"made by another user", [&] { chown(trash.c_str(), other, other); }},
                {"its info/ another user's", [&] { chown((trash + "/info").c_str(), other, other); }},
                {"its files/ another user's", [&] { chown((trash + "/files").c_str(), other, other); }},
                {"writable by anyone", [&] { chmod(trash.c_str(), 0777); }},
                {"its info/ writable by its group", [&] { chmod((trash + "/info").c_str(), 0770); }},
            };
            for (const auto& [what, change] : others)
                if (trashed(trash, change)) out += trash + " " + what + " is taken for a Trash; ";
        }
        return out;
    });
    if (outcome == "not root" || outcome == "no mount namespace" || outcome == "no tmpfs")
        GTEST_SKIP() << "a mount of the test's own and a folder given to another user need root: " << outcome;
    EXPECT_EQ(outcome, "");
}

// The record's date is local time, and an impossible one is none.
TEST(TrashInfo, TheDeletionDateIsReadInLocalTime) {
    const std::int64_t when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch();
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\nPath=/a\nDeletionDate=2024-03-05T14:07:09\n"), when);
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\r\nDeletionDate=2024-03-05T14:07:09\r\n"), when);
    EXPECT_EQ(trashInfoDeletionDate("[Other]\nDeletionDate=2024-03-05T14:07:09\n"), std::nullopt);
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\nDeletionDate=yesterday\n"), std::nullopt);
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\nDeletionDate=2024-13-45T99:07:09\n"), std::nullopt);
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\nDeletionDate=2023-02-29T10:00:00\n"), std::nullopt);
    EXPECT_EQ(trashInfoDeletionDate("[Trash Info]\nDeletionDate\n"), std::nullopt);
}
