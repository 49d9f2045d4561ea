/*
 * Tests the tables that map file extensions and names to categories, and the type filters built on
 * them. One test counts the extension table per category and checks exact, lowercase lookups at
 * its longest keys. Others check that raw category names round-trip, that nodes of each kind get
 * the category their kind and extension call for, and that type filters compare and hash by both
 * case and payload.
 */
#include "scanner/FileCategory.h"
#include "scanner/TypeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_set>

using namespace plenwick;
using Kind = FileNode::Kind;

namespace {
// Builds a node with all sizes zero, so only the name and the kind decide the category read back.
FileCategory categoryOfNode(std::string_view name, Kind kind) {
    return FileNode::make(name, kind, 0, 0, 0, 0)->category();
}
} // namespace

TEST(FileCategory, TableHoldsEveryExtensionOnce) {
    const auto& map = fileCategoryExtensionMap();
    // The per-category counts below add up to 237 (10+32+31+17+17+21+15+47+29+18), so a new
    // extension must change both this total and its category's count; folder and other never
    // appear in the table.
    EXPECT_EQ(map.size(), 237u);
    std::map<FileCategory, int> perCategory;
    for (const auto& [ext, category] : map) ++perCategory[category];
    const std::map<FileCategory, int> expected{
        {FileCategory::applications, 10}, {FileCategory::documents, 32}, {FileCategory::images, 31},
        {FileCategory::video, 17},        {FileCategory::audio, 17},     {FileCategory::archives, 21},
        {FileCategory::diskImages, 15},   {FileCategory::code, 47},      {FileCategory::developer, 29},
        {FileCategory::system, 18}};
    EXPECT_EQ(perCategory, expected);
    EXPECT_EQ(categoryForExtension("sqlite-wal"), FileCategory::system);
    EXPECT_EQ(categoryForExtension("PDF"), std::nullopt); // keys are lowercase
    // The longest listed extensions are found; one longer is none of them.
    std::size_t longest = 0;
    // The longest key is measured from the table, not fixed, so the check still reaches the
    // longest entries after the table grows.
    for (const auto& [ext, category] : map) longest = std::max(longest, ext.size());
    for (const auto& [ext, category] : map) {
        if (ext.size() == longest) {
            EXPECT_EQ(categoryForExtension(ext), category) << ext;
        }
    }
    // One character short or one too many both miss, so lookup matches whole keys only, never
    // prefixes.
    EXPECT_EQ(categoryForExtension("swiftinterface"), FileCategory::developer);
    EXPECT_EQ(categoryForExtension("swiftinterfac"), std::nullopt);
    EXPECT_EQ(categoryForExtension("swiftinterfaces"), std::nullopt);
}

TEST(FileCategory, RawValuesRoundTrip) {
    for (FileCategory c : allFileCategories) EXPECT_EQ(fileCategoryFromRawValue(rawValue(c)), c);
    EXPECT_EQ(rawValue(FileCategory::diskImages), "diskImages");
    // Raw values compare case-sensitively, and an empty name has no category.
    EXPECT_EQ(fileCategoryFromRawValue("DiskImages"), std::nullopt);
    EXPECT_EQ(fileCategoryFromRawValue(""), std::nullopt);
}

TEST(FileCategory, CategoryOfEachKindOfNode) {
    // Packages: app-like extensions are applications, known ones take the table's
    // category, unknown ones count as folders.
    EXPECT_EQ(categoryOfNode("Mail.app", Kind::package), FileCategory::applications);
    EXPECT_EQ(categoryOfNode("Screen.saver", Kind::package), FileCategory::applications);
    EXPECT_EQ(categoryOfNode("Talk.key", Kind::package), FileCategory::documents);
    EXPECT_EQ(categoryOfNode("VM.sparsebundle", Kind::package), FileCategory::diskImages);
    // An unknown package extension falls back to folder rather than other.
    EXPECT_EQ(categoryOfNode("Photos.photoslibrary", Kind::package), FileCategory::folder);
    // Folders are folders whatever their name.
    EXPECT_EQ(categoryOfNode("album.jpg", Kind::directory), FileCategory::folder);
    // Everything else by extension, other when unknown or without one.
    EXPECT_EQ(categoryOfNode("Photo.JPG", Kind::file), FileCategory::images);
    // Outside a package, .app is still found through the table.
    EXPECT_EQ(categoryOfNode("Mail.app", Kind::file), FileCategory::applications);
    EXPECT_EQ(categoryOfNode("libz.so", Kind::symlink), FileCategory::developer);
    EXPECT_EQ(categoryOfNode("backup.tmp", Kind::inaccessible), FileCategory::system);
    EXPECT_EQ(categoryOfNode("Makefile", Kind::file), FileCategory::other);
    EXPECT_EQ(categoryOfNode(".DS_Store", Kind::file), FileCategory::other);
    EXPECT_EQ(categoryOfNode("data.unknownext", Kind::file), FileCategory::other);
}

TEST(TypeFilter, EqualityAndHashingTakeCaseAndPayload) {
    const auto images = TypeFilter::category(FileCategory::images);
    const auto jpg = TypeFilter::fileExtension("jpg");
    EXPECT_EQ(images, TypeFilter::category(FileCategory::images));
    EXPECT_NE(images, TypeFilter::category(FileCategory::video));
    EXPECT_NE(jpg, TypeFilter::fileExtension("jpeg"));
    // The payload text alone does not make filters equal: an extension filter "other" differs from
    // the category other.
    EXPECT_NE(TypeFilter::fileExtension("other"), TypeFilter::category(FileCategory::other));
    ASSERT_TRUE(images.asCategory());
    EXPECT_EQ(*images.asCategory(), FileCategory::images);
    EXPECT_FALSE(images.asFileExtension());
    EXPECT_EQ(*jpg.asFileExtension(), "jpg");

    // Two equal jpg filters collapse into one entry, so equal filters must hash alike.
    const std::unordered_set<TypeFilter> set{images, jpg, TypeFilter::fileExtension("jpg")};
    EXPECT_EQ(set.size(), 2u);
}
