#include "uninstaller/UninstallRefusal.h"

#include <gtest/gtest.h>

using namespace plenwick;

TEST(UninstallRefusalTest, SaysWhoRemovesTheAppsItWontTouch) {
    EXPECT_EQ(uninstallRefusal("/home/u/Odd.AppImage", std::nullopt), "“Odd.AppImage” isn’t an app Plenwick can read.");
    AppInfo app{"/usr/share/applications/foo.desktop", "Foo", "foo", std::nullopt, std::nullopt, {}, AppManager::system};
    EXPECT_EQ(uninstallRefusal(app.url, app), "“Foo” is managed by the system’s package manager and can’t be uninstalled here.");
    app.managedBy = AppManager::flatpak;
    EXPECT_EQ(uninstallRefusal(app.url, app),
              "“Foo” is managed by Flatpak and can’t be uninstalled here. Remove it in your software centre.");
    app.managedBy = AppManager::snap;
    EXPECT_EQ(uninstallRefusal(app.url, app),
              "“Foo” is managed by Snap and can’t be uninstalled here. Remove it in your software centre.");
    app.managedBy = AppManager::user;
    EXPECT_EQ(uninstallRefusal(app.url, app), std::nullopt);
    app.appID = "com.apple.Foo";
    EXPECT_EQ(uninstallRefusal(app.url, app), std::nullopt) << "an identifier alone says nothing of who manages it";
}

// Plenwick is not uninstalled with Plenwick: whatever form of it is chosen.
TEST(UninstallRefusalTest, PlenwickItselfIsRefusedWithHowToRemoveIt) {
    const std::string bundle = "/opt/p/lib/plenwick/Plenwick.app";
    const auto app = [](std::string url, std::string id, AppKind kind, std::optional<std::string> program) {
        AppInfo info;
        info.url = std::move(url);
        info.name = "Plenwick";
        info.appID = std::move(id);
        info.executableName = std::move(program);
        info.kind = kind;
        return info;
    };
    for (const AppInfo& own : {
             app("/opt/p/share/applications/tarnwell.Plenwick.desktop", "tarnwell.Plenwick", AppKind::desktopEntry, "plenwick"),
             app("/home/u/Helper.AppImage", "tarnwell.Plenwick.Helper", AppKind::appImage, std::nullopt),
             app(bundle, "x", AppKind::bundleFolder, std::nullopt),
             app(bundle + "/Contents/Library/LoginItems/PlenwickHelper.app", "x", AppKind::bundleFolder, std::nullopt),
             app("/opt/p/lib/plenwick", "x", AppKind::appFolder, std::nullopt),
             app("/opt/p/bin/plenwick", "x", AppKind::appImage, std::nullopt),
             app("/home/u/.local/share/applications/disk.desktop", "disk", AppKind::desktopEntry, "PlenwickHelper"),
         }) {
        EXPECT_TRUE(isPlenwickItself(own, bundle)) << own.url;
        const std::optional<std::string> refusal = uninstallRefusal(own.url, own, bundle);
        ASSERT_TRUE(refusal.has_value()) << own.url;
        EXPECT_EQ(*refusal, "“Plenwick” is part of Plenwick, which can’t uninstall itself. Remove Plenwick the way it "
                            "was installed; for an installation from its source folder, the README gives the command.");
    }
    for (const AppInfo& other : {
             app("/opt/p/lib/other/Foo.app", "com.example.foo", AppKind::bundleFolder, std::nullopt),
             app("/opt/p/bin/plenwick-extra", "x", AppKind::appImage, std::nullopt),
             app("/home/u/Apps/Plenwick.AppImage", "com.example.tool", AppKind::appImage, "plenwick"),
         })
        EXPECT_FALSE(isPlenwickItself(other, bundle)) << other.url;
    // Run from the build: only its own bundle.
    EXPECT_FALSE(isPlenwickItself(app("/build/Other.app", "x", AppKind::bundleFolder, std::nullopt), "/build/Plenwick.app"));
}
