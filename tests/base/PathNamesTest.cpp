/*
 * Checks the text-only path helpers (last component, parent, trailing slashes, containment and
 * normalisation), the home folder lookup and natural ordering. ScopedEnv changes an environment
 * variable for one block and puts it back at scope exit. Nested ScopedEnvs are destroyed in
 * reverse order, so an inner change is undone before the outer one.
 */
#include "base/HomeDirectory.h"
#include "base/NaturalOrder.h"
#include "base/PathNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

using namespace plenwick;

namespace {

// Sets an environment variable for one scope, restoring the old value after.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv runs, because setenv may invalidate the
    // pointer getenv returned. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the caller's pointer is kept, so the name must outlive the object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(PathNames, ComponentsIgnoreTrailingSlashes) {
    EXPECT_EQ(lastPathComponent("/a/b.txt"), "b.txt");
    EXPECT_EQ(lastPathComponent("/a/b//"), "b");
    // The root is its own last component rather than an empty string.
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent("name"), "name");
    EXPECT_EQ(parentPath("/a/b/"), "/a");
    EXPECT_EQ(parentPath("/a"), "/");
    // A bare name has no slash, so its parent is the current folder, ".".
    EXPECT_EQ(parentPath("name"), ".");
    EXPECT_EQ(withoutTrailingSlashes("///"), "/");
}

TEST(PathNames, InsideGoesByWholeComponents) {
    EXPECT_TRUE(isInsideFolder("/a/b", "/a"));
    EXPECT_TRUE(isInsideFolder("/a/b/c", "/a"));
    EXPECT_FALSE(isInsideFolder("/ab", "/a"));
    EXPECT_FALSE(isInsideFolder("/a", "/a/b"));
    // Containment is strict: a folder is not inside itself; isAtOrInsideFolder covers that case.
    EXPECT_FALSE(isInsideFolder("/a", "/a"));
    EXPECT_FALSE(isInsideFolder("/a/", "/a")) << "a trailing slash names the folder itself";
    EXPECT_TRUE(isInsideFolder("/a/b/", "/a//"));
    // The root holds every other absolute path, and nothing but the root is it.
    EXPECT_TRUE(isInsideFolder("/a", "/"));
    EXPECT_FALSE(isInsideFolder("/", "/"));
    // "//" also names the root, so it is not counted as inside it.
    EXPECT_FALSE(isInsideFolder("//", "/"));
    EXPECT_FALSE(isInsideFolder("a", "/"));
    // An empty folder holds nothing, not even the relative paths.
    EXPECT_FALSE(isInsideFolder("/a", ""));
    EXPECT_FALSE(isInsideFolder("a", ""));
    EXPECT_FALSE(isAtOrInsideFolder("", ""));

    EXPECT_TRUE(isAtOrInsideFolder("/a", "/a"));
    EXPECT_TRUE(isAtOrInsideFolder("/a/", "/a"));
    EXPECT_TRUE(isAtOrInsideFolder("/a/b", "/a/"));
    EXPECT_FALSE(isAtOrInsideFolder("/ab", "/a"));
    EXPECT_TRUE(isAtOrInsideFolder("/", "/"));
    EXPECT_TRUE(isAtOrInsideFolder("/x/y", "/"));
    EXPECT_TRUE(isAtOrInsideFolder("/a/\xff", "/a")) << "bytes, never decoded";
}

TEST(PathNames, NormalisedByTheirTextAlone) {
    EXPECT_EQ(normalizePath("/"), "/");
    EXPECT_EQ(normalizePath("//"), "/");
    EXPECT_EQ(normalizePath("/usr/"), "/usr");
    EXPECT_EQ(normalizePath("/usr///share//"), "/usr/share");
    EXPECT_EQ(normalizePath("/a/./b/../c"), "/a/c");
    // ".." at the root stays at the root instead of going above it.
    EXPECT_EQ(normalizePath("/.."), "/");
    EXPECT_EQ(normalizePath("/a/b/../.."), "/");
    EXPECT_EQ(normalizePath("/a/\xff/."), "/a/\xff");
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // Relative paths are joined to the current folder before normalising, and an empty path
    // normalises to the current folder itself.
    EXPECT_EQ(normalizePath("rel/x"), normalizePath(std::string(cwd) + "/rel/x"));
    EXPECT_EQ(normalizePath(""), normalizePath(cwd));
}

TEST(PathNames, HomeFolderFromTheEnvironmentElseThePasswordDatabase) {
    {
        ScopedEnv home("HOME", "/home/someone/");
        EXPECT_EQ(homeDirectory(), "/home/someone/");
        EXPECT_EQ(homePath("Library"), "/home/someone/Library");
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        // HOME keeps its trailing slash as given, yet the joined results have a single slash. The
        // relative XDG_DATA_HOME is ignored in favour of the default below HOME.
        EXPECT_EQ(xdgDataHome(), "/home/someone/.local/share");
    }
    {
        ScopedEnv home("HOME", "/");
        // With the root as home, joining gives "/Library" rather than "//Library".
        EXPECT_EQ(homePath("Library"), "/Library");
        ScopedEnv data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(xdgDataHome(), "/data");
    }
    ScopedEnv home("HOME", nullptr);
    // With HOME unset, only a non-empty result is checked, not which folder it is.
    EXPECT_FALSE(homeDirectory().empty());
}

TEST(NaturalOrder, DigitsByValueLettersWithoutCase) {
    EXPECT_LT(naturalCompare("file2", "file010"), 0);
    // Runs of digits compare by value, so "007" equals "7", and letters compare without case.
    EXPECT_EQ(naturalCompare("Disk 007", "disk 7"), 0);
    EXPECT_GT(naturalCompare("b", "A1"), 0);
    // A name that is a prefix of another sorts first.
    EXPECT_LT(naturalCompare("Disk", "Disk 1"), 0);
}
