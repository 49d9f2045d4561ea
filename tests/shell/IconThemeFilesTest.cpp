// Where a theme icon an app names would be read from outside the system's folders:
// every file the theme lookup could take, in the folders a theme's index lists, found
// before Qt's lookup gets to read one; a search cut short by its limits is told.

#include "shell/IconThemeFiles.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace plenwick;
using namespace plenwick::test;

namespace {

void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
}

std::string theme(const std::vector<std::string>& folders) {
    std::string index = "[Icon Theme]\nName=T\nDirectories=";
    for (std::size_t i = 0; i < folders.size(); ++i) index += (i ? "," : "") + folders[i];
    return index + "\n";
}

// The files found, relative to `root`, and whether the search was cut short.
std::string found(const std::string& name, const std::vector<std::string>& folders, const std::string& root) {
    const ThemeIconFiles files = themeIconFilesOutsideSystem(name, folders);
    std::string out;
    for (const std::string& file : files.files) out += file.substr(root.size() + 1) + " ";
    return out + (files.unknown ? "(unknown)" : "(known)");
}

} // namespace

TEST(IconThemeFiles, EveryFileTheLookupCouldTakeOutsideTheSystemIsFound) {
    TempFolder dir;
    const std::string icons = dir / "icons", other = dir / "other";
    put(icons + "/t/index.theme", theme({"16x16/apps", "48x48/apps", "scalable/apps"}));
    for (const char* file : {"t/16x16/apps/foo.png", "t/48x48/apps/foo.png", "t/scalable/apps/foo.svg",
                             "t/unlisted/apps/foo.png", "foo.xpm"})
        put(icons + "/" + file, "x");
    // Drawings first, then images by their folder's size; the folder's own top last.
    EXPECT_EQ(found("foo", {icons}, icons), "t/scalable/apps/foo.svg t/48x48/apps/foo.png t/16x16/apps/foo.png foo.xpm (known)");
    // The lookup falls back to a more generic name: "foo-bar" then "foo", in that order.
    put(icons + "/t/16x16/apps/foo-bar.png", "x");
    EXPECT_EQ(found("foo-bar-baz", {icons}, icons),
              "t/16x16/apps/foo-bar.png t/scalable/apps/foo.svg t/48x48/apps/foo.png t/16x16/apps/foo.png foo.xpm (known)");
    // A theme without an index of its own in this folder takes the first one of its
    // name among the folders, as the lookup does.
    put(other + "/t/32x32/apps/bar.png", "x");
    put(other + "/u/32x32/apps/bar.png", "x"); // a theme with no index anywhere is no theme
    EXPECT_EQ(found("bar", {other, icons}, dir.path()), "(known)");
    put(icons + "/t/index.theme", theme({"32x32/apps"}));
    EXPECT_EQ(found("bar", {other, icons}, dir.path()), "other/t/32x32/apps/bar.png (known)");
    // The system's folders are left to the theme.
    EXPECT_EQ(found("foo", {"/usr/share/icons", "/usr/share/pixmaps"}, ""), "(known)");
    // A name is a file name, never a path.
    EXPECT_EQ(found("../foo", {icons}, icons), "(known)");
    EXPECT_EQ(found("", {icons}, icons), "(known)");
}

TEST(IconThemeFiles, ASearchPastItsLimitsIsToldUnknown) {
    TempFolder dir;
    const std::string icons = dir / "icons";
    // An index of maxIconThemeIndexSize is read, one byte more is not.
    std::string index = theme({"a"});
    index += std::string(maxIconThemeIndexSize - index.size(), '#');
    put(icons + "/t/index.theme", index);
    put(icons + "/t/a/foo.png", "x");
    EXPECT_EQ(found("foo", {icons}, icons), "t/a/foo.png (known)");
    put(icons + "/t/index.theme", index + "#");
    EXPECT_EQ(found("foo", {icons}, icons), "(unknown)");
    // maxIconThemeFolders listed, and one more.
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < maxIconThemeFolders; ++i) listed.push_back("d" + std::to_string(i));
    put(icons + "/t/index.theme", theme(listed));
    EXPECT_EQ(found("foo", {icons}, icons), "(known)");
    listed.push_back("a");
    put(icons + "/t/index.theme", theme(listed));
    EXPECT_EQ(found("foo", {icons}, icons), "(unknown)");
    // maxIconThemesPerFolder themes in one folder, and one more.
    const std::string many = dir / "many";
    for (std::size_t i = 0; i < maxIconThemesPerFolder; ++i)
        std::filesystem::create_directories(many + "/theme" + std::to_string(i));
    EXPECT_EQ(found("foo", {many}, many), "(known)");
    std::filesystem::create_directories(many + "/one-more");
    EXPECT_EQ(found("foo", {many}, many), "(unknown)");
}
