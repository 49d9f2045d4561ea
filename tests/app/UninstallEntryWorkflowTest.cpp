// The uninstall entry on its own, over the state's parts and the trash moves.

#include "TrashWorkflowParts.h"

#include <algorithm>

using namespace plenwick;
using namespace plenwick::test;

namespace {
using UninstallEntryWorkflowTest = TrashWorkflowTest;

AppInfo app(const std::string& id) {
    AppInfo info;
    info.url = "/Apps/Example.app";
    info.appID = id;
    info.name = "Example";
    return info;
}
} // namespace

// Trashes outside the scanned folder are ignored, trashes inside it are pruned, and a trash that
// takes the scanned folder closes it.
TEST_F(UninstallEntryWorkflowTest, WhatASessionMovedIsPrunedUnlessTheScannedFolderWent) {
    // Neither path falls inside the scanned tree, so nothing is asked of the parts.
    entry->sessionTrashed({"/elsewhere/x", "/scan/missing"});
    EXPECT_TRUE(asked.empty());

    entry->sessionTrashed({"/scan/Big/big1", "/scan/t.txt"});
    // Two paths inside the tree are pruned. The calls come in this order, both removals reach the
    // stats, and the root's size stays at 100.
    EXPECT_EQ(asked, (std::vector<std::string>{"edit", "remap", "stats", "refresh"}));
    EXPECT_EQ(statsRemoved.size(), 2u);
    EXPECT_EQ(root->size(), 100);

    asked.clear();
    // Trashing / takes the scanned folder with it, so the result is closed instead of pruned, and
    // nothing else is asked.
    entry->sessionTrashed({"/scan/Big", "/"});
    EXPECT_EQ(asked, std::vector<std::string>{"close"});
    EXPECT_EQ(root->size(), 100);
}

TEST_F(UninstallEntryWorkflowTest, ASessionsSignalsReachTheEntryOnlyWhileItLives) {
    const std::shared_ptr<UninstallSession> session =
        entry->makeUninstallSession(app("com.example.app"), UninstallSession::Mode::uninstall);
    entry->presentUninstallSession(session);
    // Presenting the same session again must not connect its signals a second time, so one trash
    // gives exactly one edit.
    entry->presentUninstallSession(session); // wired once
    emit session->trashed({"/scan/t.txt"}, {});
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "edit"), 1);
    EXPECT_EQ(alerts.uninstallSession(), session);

    // Once the workflows are gone, neither a trash nor a close reaches anything, but the alerts
    // still hold the session.
    dropWorkflows();
    asked.clear();
    emit session->trashed({"/scan/Big"}, {});
    session->requestClose();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(alerts.uninstallSession(), session);
}

TEST_F(UninstallEntryWorkflowTest, ASearchThatEndsAfterTheEntryWentShowsNothing) {
    std::filesystem::create_directories(dir.path().toStdString() + "/home/.cache/com.example.app");
    // The search is only queued on userInitiated here, and dropping the workflows before settle
    // runs it leaves nothing to show.
    entry->offerLeftoversAfterTrash(app("com.example.app"), std::nullopt);
    ASSERT_GT(userInitiated->pendingCount(), 0u);
    dropWorkflows();
    settle();
    EXPECT_FALSE(alerts.uninstallSession());

    // The same search with the entry alive shows its session.
    buildWorkflows();
    entry->offerLeftoversAfterTrash(app("com.example.app"), std::nullopt);
    settle();
    ASSERT_TRUE(alerts.uninstallSession());
    EXPECT_EQ(alerts.uninstallSession()->mode(), UninstallSession::Mode::afterTrash);
}
