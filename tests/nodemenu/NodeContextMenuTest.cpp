/*
 * Tests which entries the context menu of a scanned node offers and what performing them does to
 * the state. nodeMenuEntries yields plain entries (action, title, enabled, separator, destructive
 * flag, tool tip) that the tests read directly. makeNodeContextMenu and
 * makeNodeAndFolderContextMenu build QMenus from those entries that follow later changes to the
 * state. The first fixture scans a small /data tree in memory; a second builds a real tree under a
 * temporary folder, with HOME and the XDG variables pointing into it, to check where Uninstall is
 * offered. performNodeMenuAction is tried on nodes in the tree, on the root, and on nodes of
 * another or an older tree.
 */
#include "app/StateFixture.h"
#include "common/AppImageFixture.h"
#include "common/TestSupport.h"

#include "app/NodeActions.h"
#include "app/PathRelations.h"
#include "base/HomeDirectory.h"
#include "nodemenu/NodeContextMenu.h"
#include "scanner/FileTypeStat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace plenwick::test {
namespace {

using Action = NodeMenuAction;

// A tree on /data: docs/{report.pdf, old/}, Tools.APP (an app bundle), plain.app (a
// folder named like one), Locked (unreadable), link.
class NodeMenuTest : public StateTest {
protected:
    // finishScan makes /data the root that the other tests act on.
    void SetUp() override {
        makeState();
        report = file("report.pdf", 400);
        old = folder("old", {file("a.txt", 50)});
        docs = folder("docs", {report, old});
        // Tools.APP is a package-kind node with an upper-case extension, and plain.app is an
        // ordinary folder despite its name, so the pair shows that kind and case both matter.
        app = node("Tools.APP", FileNode::Kind::package, 300, {file("Info.plist", 10)});
        plain = folder("plain.app", {file("x", 5)});
        locked = node("Locked", FileNode::Kind::inaccessible, 0);
        link = node("link", FileNode::Kind::symlink, 1);
        root = folder("/data", {docs, app, plain, locked, link});
        state->finishScan(root, {});
    }

    static std::vector<Action> actions(const std::vector<NodeMenuEntry>& entries) {
        std::vector<Action> out;
        for (const NodeMenuEntry& e : entries) out.push_back(e.action);
        return out;
    }
    // When the action is missing, records a test failure and returns a static entry titled
    // missing, so the caller can go on reading fields.
    static const NodeMenuEntry& entry(const std::vector<NodeMenuEntry>& entries, Action action) {
        for (const NodeMenuEntry& e : entries)
            if (e.action == action) return e;
        static const NodeMenuEntry none{Action::reveal, QStringLiteral("missing")};
        ADD_FAILURE() << "no entry " << static_cast<int>(action);
        return none;
    }
    std::vector<NodeMenuEntry> menu(const NodeRef& n) const { return nodeMenuEntries(*state, *n); }

    NodeRef report, old, docs, app, plain, locked, link, root;
};

TEST_F(NodeMenuTest, FilesLinksAndUnreadableFoldersHaveNoFolderEntries) {
    const std::vector<Action> expected{Action::reveal,         Action::open, Action::quickLook, Action::copyPath,
                                       Action::addToCollector, Action::moveToTrash};
    // A file, a link and an unreadable folder all get the same six entries, every one enabled,
    // with a separator only before Add to Collector.
    for (const NodeRef& n : {report, link, locked}) {
        const std::vector<NodeMenuEntry> entries = menu(n);
        EXPECT_EQ(actions(entries), expected) << n->name();
        for (const NodeMenuEntry& e : entries) EXPECT_TRUE(e.enabled) << e.title.toStdString();
        EXPECT_TRUE(entry(entries, Action::addToCollector).separatorBefore);
    }
    const std::vector<NodeMenuEntry> entries = menu(report);
    EXPECT_EQ(entries[0].title, "Reveal in File Manager");
    EXPECT_EQ(entries[1].title, "Open");
    EXPECT_EQ(entries[2].title, "Preview");
    EXPECT_EQ(entries[3].title, "Copy Path");
    EXPECT_EQ(entry(entries, Action::moveToTrash).title, "Move to Trash…");
    EXPECT_TRUE(entry(entries, Action::moveToTrash).destructive);
    // Move to Trash follows Add to Collector directly, with no separator between them.
    EXPECT_FALSE(entry(entries, Action::moveToTrash).separatorBefore);
}

TEST_F(NodeMenuTest, FoldersAddZoomAndRescanAfterASeparator) {
    const std::vector<NodeMenuEntry> entries = menu(docs);
    EXPECT_EQ(actions(entries), (std::vector<Action>{Action::reveal, Action::open, Action::quickLook, Action::copyPath,
                                                     Action::zoomIn, Action::rescanFolder, Action::addToCollector,
                                                     Action::moveToTrash}));
    EXPECT_TRUE(entry(entries, Action::zoomIn).separatorBefore);
    EXPECT_EQ(entry(entries, Action::zoomIn).title, "Zoom In");
    EXPECT_EQ(entry(entries, Action::rescanFolder).title, "Rescan This Folder");
    EXPECT_TRUE(entry(entries, Action::rescanFolder).enabled);
    // While the folder is rescanned, its own rescan entry is disabled, and only its.
    state->rescanFolder(docs);
    EXPECT_FALSE(entry(menu(docs), Action::rescanFolder).enabled);
    EXPECT_TRUE(entry(menu(old), Action::rescanFolder).enabled);
}

TEST_F(NodeMenuTest, TheListedKindFollowsTheNamesOfTheScan) {
    EXPECT_TRUE(isAppNode(*app)) << "the extension is compared in lower case";
    for (const NodeRef& n : {plain, report, docs}) EXPECT_FALSE(isAppNode(*n)) << n->name();
    // A file named like an app is none: only the package kind counts for .app.
    NodeRef appFile = file("Fake.app", 3);
    EXPECT_FALSE(isAppNode(*appFile)) << "a file named like an app is no app";
    // An AppImage is a file of its own name; a folder so named is none.
    EXPECT_TRUE(isAppNode(*file("Foo-1.2-x86_64.AppImage", 3)));
    EXPECT_TRUE(isAppNode(*file("foo.appimage", 3)));
    EXPECT_FALSE(isAppNode(*folder("Foo.AppImage", {file("x", 1)})));
    EXPECT_FALSE(isAppNode(*file("Foo.AppImage.zsync", 3)));
    // In /opt, a folder holding a .desktop file beside a program is an app folder; one holding
    // only other files is not.
    NodeRef opt = folder("/opt", {folder("Foo", {file("foo.desktop", 1), file("foo", 9)}),
                                  folder("Docs", {file("notes.txt", 1)})});
    // A .desktop file in applications under the XDG data home is a desktop entry, while that
    // applications folder itself is not.
    NodeRef data = folder(xdgDataHome(), {folder("applications", {file("org.example.Tool.desktop", 1)})});
    EXPECT_EQ(appKindOfNode(*child(opt, "Foo")), AppKind::appFolder);
    EXPECT_EQ(appKindOfNode(*child(child(data, "applications"), "org.example.Tool.desktop")), AppKind::desktopEntry);
    EXPECT_EQ(appKindOfNode(*child(opt, "Docs")), std::nullopt);
    EXPECT_EQ(appKindOfNode(*child(data, "applications")), std::nullopt) << "the menu's own folder is no app";
    // A folder holding an app of its own beside the entry is none, as on the disk; the
    // app in it still is.
    NodeRef games = folder("/data/Games", {file("launcher", 9), file("launcher.desktop", 1),
                                           folder("Chess", {file("chess", 9), file("chess.desktop", 1)})});
    EXPECT_EQ(appKindOfNode(*games), std::nullopt);
    EXPECT_EQ(appKindOfNode(*child(games, "Chess")), AppKind::appFolder);
    // Saved, holding an AppImage beside a desktop file, is not an app either: having an app of its
    // own beside the entry rules a folder out.
    NodeRef saved = folder("/data/Saved", {file("Reader.AppImage", 9), file("reader.desktop", 1)});
    EXPECT_EQ(appKindOfNode(*saved), std::nullopt);
}

// "Uninstall…" stands where the kind test takes the item on disk for an app, and
// nowhere else: the same in every view, last and without a separator.
class NodeMenuAppsTest : public NodeMenuTest {
protected:
    void SetUp() override {
        NodeMenuTest::SetUp();
        base = dir.path().toStdString();
        // HOME and the XDG variables point into the temporary folder, so the Uninstall rules read
        // a disk the test controls; makeTree writes each relative path below it with the given
        // size.
        env.set("HOME", base + "/home");
        env.set("XDG_CONFIG_HOME", base + "/home/.config");
        env.set("XDG_DATA_HOME", base + "/home/.local/share");
        env.set("XDG_CONFIG_DIRS", base + "/etc/xdg");
        env.set("XDG_DATA_DIRS", base + "/usr/share");
        makeTree({{"data/Tools.APP/Contents/Info.plist", 10},
                  {"data/Fake.app", 3},
                  {"data/notes.AppImage", 30},
                  {"data/docs/readme.txt", 5},
                  {"opt/Foo/foo.desktop", 1},
                  {"opt/Foo/foo", 9},
                  {"home/Desktop/launcher.desktop", 1},
                  {"home/Schreibtisch/other.desktop", 1},
                  {"home/.config/autostart/sync.desktop", 1},
                  {"etc/xdg/autostart/agent.desktop", 1},
                  {"home/.local/share/applications/org.example.Tool.desktop", 1},
                  {"home/.local/share/applications/wine/Programs/game.desktop", 1},
                  {"usr/share/applications/kde/viewer.desktop", 1}});
        // Only these two files get AppImage content. notes.AppImage from makeTree has the name but
        // not the content, and renamed has the content but not the name.
        writeFile(base + "/data/Tool-1.0-x86_64.AppImage", appImageStub());
        writeFile(base + "/data/renamed", appImageStub());
        // FooLink is a symlink to the /opt app folder, used to check that a link to an app is
        // offered nothing.
        std::filesystem::create_symlink(base + "/opt/Foo", base + "/data/FooLink");
    }
    // The menu of the item at `relative` below the temporary folder, as scanned.
    std::vector<NodeMenuEntry> menuAt(const std::string& relative, FileNode::Kind kind) {
        // For a folder kind, the real entries on disk become one-byte file children, so rules that
        // look inside a folder see what is there.
        std::vector<NodeRef> children;
        if (kind != FileNode::Kind::file && kind != FileNode::Kind::symlink)
            for (const auto& item : std::filesystem::directory_iterator(base + "/" + relative))
                children.push_back(file(item.path().filename().string(), 1));
        const std::string path = base + "/" + relative;
        // The item is named by the last path part, and its parent is a folder named with the full
        // parent path. For "opt/Foo", the holder is base+"/opt" and the item is "Foo", so the
        // item's path in the tree equals its path on disk.
        NodeRef item = node(path.substr(path.rfind('/') + 1), kind, 10, children);
        NodeRef holder = folder(path.substr(0, path.rfind('/')), {item});
        // Each call replaces the state's scan, so nodes from an earlier call are no longer in the
        // tree.
        state->finishScan(holder, {});
        return menu(item);
    }
    // When Uninstall is present there must be exactly one, last, titled Uninstall…, enabled and
    // without a separator. The result says whether it was present.
    bool offered(const std::string& relative, FileNode::Kind kind = FileNode::Kind::directory) {
        const std::vector<NodeMenuEntry> entries = menuAt(relative, kind);
        const auto count = std::count_if(entries.begin(), entries.end(),
                                         [](const NodeMenuEntry& e) { return e.action == Action::uninstall; });
        EXPECT_LE(count, 1);
        if (count == 0) return false;
        EXPECT_EQ(entries.back().action, Action::uninstall) << relative;
        EXPECT_EQ(entries.back().title, "Uninstall…");
        EXPECT_FALSE(entries.back().separatorBefore);
        EXPECT_TRUE(entries.back().enabled);
        return true;
    }

    ScopedEnvironment env;
    std::string base;
};

TEST_F(NodeMenuAppsTest, AppsOfEveryKindOfferUninstall) {
    // A package, an AppImage file, an /opt app folder and desktop entries at any depth below the
    // user's applications folder all offer Uninstall.
    EXPECT_TRUE(offered("data/Tools.APP", FileNode::Kind::package));
    EXPECT_TRUE(offered("data/Tool-1.0-x86_64.AppImage", FileNode::Kind::file));
    EXPECT_TRUE(offered("opt/Foo"));
    EXPECT_TRUE(offered("home/.local/share/applications/org.example.Tool.desktop", FileNode::Kind::file));
    EXPECT_TRUE(offered("home/.local/share/applications/wine/Programs/game.desktop", FileNode::Kind::file));
}

TEST_F(NodeMenuAppsTest, FoldersOfLaunchersAndWhatIsNoAppOfferNone) {
    // Folders that only gather launchers, menu folders and their subfolders, home, and files that
    // look like apps by name or by content alone offer nothing.
    EXPECT_FALSE(offered("home/Desktop")) << "the desktop's launchers make no app";
    EXPECT_FALSE(offered("home/.config/autostart"));
    EXPECT_FALSE(offered("etc/xdg/autostart"));
    EXPECT_FALSE(offered("home/.local/share/applications"));
    EXPECT_FALSE(offered("home/.local/share/applications/wine"));
    EXPECT_FALSE(offered("home/.local/share/applications/wine/Programs")) << "a subfolder of the menu";
    EXPECT_FALSE(offered("usr/share/applications/kde"));
    EXPECT_FALSE(offered("home"));
    EXPECT_FALSE(offered("data/Fake.app", FileNode::Kind::file)) << "a file named like an app";
    EXPECT_FALSE(offered("data/notes.AppImage", FileNode::Kind::file)) << "no AppImage's header";
    EXPECT_FALSE(offered("data/renamed", FileNode::Kind::file)) << "an AppImage is named as one, as a scan lists it";
    // A download unpacked without a folder of its own into the place of apps.
    makeTree({{"home/Applications/cool", 9}, {"home/Applications/cool.desktop", 1}});
    EXPECT_FALSE(offered("home/Applications"));
    EXPECT_FALSE(offered("data/docs"));
    EXPECT_FALSE(offered("data/FooLink", FileNode::Kind::symlink)) << "a link to an app";
    // The desktop folder xdg-user-dirs names is one too, and the default stays one.
    writeFile(base + "/home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_FALSE(offered("home/Schreibtisch"));
    EXPECT_FALSE(offered("home/Desktop"));
}

TEST_F(NodeMenuAppsTest, TheMenuWidgetEndsWithUninstallForAnApp) {
    // menuAt makes the AppImage's folder the root, so the child is found by name under
    // state->root().
    menuAt("data/Tool-1.0-x86_64.AppImage", FileNode::Kind::file);
    QWidget host;
    const NodeRef image = child(state->root(), "Tool-1.0-x86_64.AppImage");
    QMenu* built = makeNodeContextMenu(*state, image, &host);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->actions().back()->text(), "Uninstall…");
    // Uninstall comes right after Move to Trash, the last of the ordinary entries.
    EXPECT_EQ(built->actions().at(built->actions().size() - 2)->text(), "Move to Trash…");
    // A chart cell's menu offers it for the item and for its folder alike.
    menuAt("opt/Foo/foo", FileNode::Kind::file);
    const NodeRef program = child(state->root(), "foo");
    // The item foo is no app, so its own entries end with Move to Trash. The last three actions
    // are that entry, a separator and the folder's submenu. Foo is an app folder, so that submenu
    // ends with Uninstall.
    QMenu* cell = makeNodeAndFolderContextMenu(*state, program, state->root(), &host);
    ASSERT_NE(cell, nullptr);
    const QList<QAction*> actions = cell->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions.at(actions.size() - 3)->text(), "Move to Trash…") << "the program inside is no app";
    ASSERT_NE(actions.back()->menu(), nullptr);
    EXPECT_EQ(actions.back()->menu()->actions().back()->text(), "Uninstall…") << "its app folder is";
}

TEST_F(NodeMenuTest, TheRootCannotBeCollectedOrTrashed) {
    // For the root, only the two entries that would take the item away are disabled; the same
    // holds for a root of /, while a file inside it can still be trashed.
    const std::vector<NodeMenuEntry> entries = menu(root);
    for (const NodeMenuEntry& e : entries) {
        const bool disabled = e.action == Action::addToCollector || e.action == Action::moveToTrash;
        EXPECT_EQ(e.enabled, !disabled) << e.title.toStdString();
    }
    // A whole volume scanned from "/": its root too.
    NodeRef volumeRoot = folder("/", {file("vmlinuz", 7)});
    state->finishScan(volumeRoot, {});
    for (const NodeMenuEntry& e : menu(volumeRoot)) {
        const bool disabled = e.action == Action::addToCollector || e.action == Action::moveToTrash;
        EXPECT_EQ(e.enabled, !disabled) << e.title.toStdString();
    }
    EXPECT_TRUE(entry(menu(child(volumeRoot, "vmlinuz")), Action::moveToTrash).enabled);
}

// What the Trash refuses is not offered: the Trash, what lies in it, also reached
// through links, has its collector and Trash entries disabled with the reason.
TEST_F(NodeMenuTest, TheTrashsOwnItemsCanNeitherBeCollectedNorTrashed) {
    // The Trash, its files and info folders and a file in files each get both entries disabled
    // with the same tool tip, while Reveal stays enabled. share and keep.txt beside it keep Move
    // to Trash enabled with no tool tip.
    const NodeRef scan = trashBehindLinks();
    state->finishScan(scan, {});
    const NodeRef trash = child(child(scan, "share"), "Trash");
    for (const NodeRef& n : {trash, child(trash, "files"), child(child(trash, "files"), "old.txt"), child(trash, "info")}) {
        const std::vector<NodeMenuEntry> entries = menu(n);
        for (Action action : {Action::addToCollector, Action::moveToTrash}) {
            EXPECT_FALSE(entry(entries, action).enabled) << n->name();
            EXPECT_EQ(entry(entries, action).toolTip, "It is part of the Trash.") << n->name();
        }
        EXPECT_TRUE(entry(entries, Action::reveal).enabled);
    }
    for (const NodeRef& n : {child(scan, "share"), child(scan, "keep.txt")}) {
        const std::vector<NodeMenuEntry> entries = menu(n);
        const NodeMenuEntry& trashEntry = entry(entries, Action::moveToTrash);
        EXPECT_TRUE(trashEntry.enabled) << n->name();
        EXPECT_TRUE(trashEntry.toolTip.isEmpty()) << n->name();
    }

    // The menu shows the reason as the entry's tool tip, and keeps it as the state changes.
    QWidget host;
    QMenu* built = makeNodeContextMenu(*state, child(trash, "files"), &host);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->toolTipsVisible());
    QAction* trashAction = built->actions().back();
    EXPECT_FALSE(trashAction->isEnabled());
    EXPECT_EQ(trashAction->toolTip(), "It is part of the Trash.");
    // Changing the collector makes the open menu update its entries, and the disabled state and
    // tool tip survive that update.
    state->addToCollector({child(scan, "keep.txt")});
    EXPECT_FALSE(trashAction->isEnabled());
    EXPECT_EQ(trashAction->toolTip(), "It is part of the Trash.");
}

TEST_F(NodeMenuTest, CollectedItemsAndWhatTheyHoldOfferRemovalOnlyForThemselves) {
    EXPECT_EQ(entry(menu(old), Action::addToCollector).title, "Add to Collector") << "empty collector";
    // With docs collected, docs offers its removal after a separator. Anything inside it shows
    // removal disabled and no Add to Collector at all, while its sibling Tools.APP can still be
    // added.
    state->syncCollector({docs});
    const NodeMenuEntry own = entry(menu(docs), Action::removeFromCollector);
    EXPECT_EQ(own.title, "Remove from Collector");
    EXPECT_TRUE(own.enabled);
    EXPECT_TRUE(own.separatorBefore);
    for (const NodeRef& inside : {report, old, child(old, "a.txt")}) {
        const std::vector<NodeMenuEntry> entries = menu(inside);
        EXPECT_FALSE(entry(entries, Action::removeFromCollector).enabled) << inside->name();
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const NodeMenuEntry& e) { return e.action == Action::addToCollector; }),
                  0);
    }
    EXPECT_EQ(entry(menu(app), Action::addToCollector).title, "Add to Collector") << "a sibling is not covered";
    // isCollectedOrInside covers descendants, isCollected only the collected node itself.
    EXPECT_TRUE(state->isCollectedOrInside(report.get()));
    EXPECT_FALSE(state->isCollected(report.get()));
}

TEST_F(NodeMenuTest, MoveToTrashAsksOnlyForNodesUnderTheCurrentRoot) {
    performNodeMenuAction(*state, root, Action::moveToTrash);
    EXPECT_FALSE(state->pendingTrash()) << "the root is never trashed";
    // A node of a tree never scanned into the state is ignored as well; only report, under the
    // root, becomes the pending trash.
    NodeRef stray = folder("elsewhere", {file("f", 1)});
    performNodeMenuAction(*state, child(stray, "f"), Action::moveToTrash);
    EXPECT_FALSE(state->pendingTrash()) << "a node of another tree is ignored";
    performNodeMenuAction(*state, report, Action::moveToTrash);
    EXPECT_EQ(state->pendingTrash(), report);
}

TEST_F(NodeMenuTest, ZoomInNavigatesAndQuickLookPreviewsEvenAFolder) {
    // Zoom In makes docs the focus and records the root as the last place in history; Preview
    // accepts a folder and gives its plain path.
    performNodeMenuAction(*state, docs, Action::zoomIn);
    EXPECT_EQ(state->focus(), docs);
    EXPECT_EQ(state->navigationHistory().back(), root);
    performNodeMenuAction(*state, old, Action::quickLook);
    EXPECT_EQ(state->quickLookURL(), std::optional<std::string>("/data/docs/old"));
}

TEST_F(NodeMenuTest, CopyPathPutsTheRawPathWithAFoldersSeparator) {
    // A folder's copied path ends with a slash, and a file's keeps spaces, accents and #
    // unescaped. For / the slash is not doubled, and docs' display path has no trailing slash.
    performNodeMenuAction(*state, docs, Action::copyPath);
    EXPECT_EQ(QApplication::clipboard()->text(), "/data/docs/");
    NodeRef odd = file("Café report #1.txt", 3);
    NodeRef holder = folder("/tmp/with space", {odd});
    state->finishScan(holder, {});
    performNodeMenuAction(*state, odd, Action::copyPath);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("/tmp/with space/Café report #1.txt"))
        << "no percent escapes";
    NodeRef slash = folder("/", {});
    EXPECT_EQ(nodeURLPath(*slash), "/");
    EXPECT_EQ(nodeDisplayPath(*slash), "/");
    EXPECT_EQ(nodeDisplayPath(*docs), "/data/docs");
    EXPECT_EQ(nodeURLPath(*report), "/data/docs/report.pdf");
}

TEST_F(NodeMenuTest, ANodeTakenOutOfTheTreeIsLeftAlone) {
    // What a menu left open across a new scan still holds: its path is gone with it.
    NodeRef previous = docs;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The new scan drops docs. After it, every action on the old node leaves the clipboard,
    // preview, focus, collector, pending trash and rescans as they were.
    state->finishScan(folder("/data", {file("new.txt", 1)}), {});
    const NodeRef focus = state->focus();
    for (Action action : {Action::copyPath, Action::quickLook, Action::zoomIn, Action::addToCollector,
                          Action::moveToTrash, Action::rescanFolder})
        performNodeMenuAction(*state, previous, action);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_FALSE(state->quickLookURL());
    EXPECT_EQ(state->focus(), focus);
    EXPECT_TRUE(state->collector().empty());
    EXPECT_FALSE(state->pendingTrash());
    EXPECT_TRUE(state->refreshingFolders().empty());
}

TEST_F(NodeMenuTest, TheMenuWidgetListsTheEntriesWithTheirSeparatorsAndFollowsTheCollector) {
    QWidget host;
    QMenu* built = makeNodeContextMenu(*state, docs, &host);
    ASSERT_NE(built, nullptr);
    QStringList titles;
    // Separators are listed as a dash, so the expected list shows where they fall: after Copy Path
    // and after Rescan This Folder.
    for (QAction* a : built->actions()) titles << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(titles, (QStringList{"Reveal in File Manager", "Open", "Preview", "Copy Path", "—", "Zoom In",
                                   "Rescan This Folder", "—", "Add to Collector", "Move to Trash…"}));

    // Collecting the folder turns the open menu's entry into its removal.
    built->actions()[8]->trigger();
    EXPECT_EQ(state->collector(), std::vector<NodeRef>{docs});
    EXPECT_EQ(built->actions()[8]->text(), "Remove from Collector");
    EXPECT_TRUE(built->actions()[8]->isEnabled());
    built->actions()[8]->trigger();
    EXPECT_TRUE(state->collector().empty());
    EXPECT_EQ(built->actions()[8]->text(), "Add to Collector");

    // A rescan disables its own entry while it runs.
    built->actions()[6]->trigger();
    EXPECT_FALSE(built->actions()[6]->isEnabled());
    EXPECT_EQ(makeNodeContextMenu(*state, NodeRef(), &host), nullptr) << "no node, no menu";

}

TEST_F(NodeMenuTest, AChartCellOffersItsItemAndItsFolderInASubmenu) {
    QWidget host;
    auto titles = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
        return out;
    };
    // The menu lists the item's entries, then a separator, then one action titled with the
    // folder's name in quotes. That action's submenu lists the same titles as the folder's own
    // menu.
    QMenu* both = makeNodeAndFolderContextMenu(*state, report, docs, &host);
    ASSERT_NE(both, nullptr);
    const QStringList all = titles(both);
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.front(), "Reveal in File Manager");
    EXPECT_EQ(all[all.size() - 2], "—");
    EXPECT_EQ(all.back(), "Folder “docs”");
    QMenu* sub = both->actions().back()->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(titles(sub), titles(makeNodeContextMenu(*state, docs, &host)));

    // Over a rest cell only the folder, without a separator; with neither, no menu.
    QMenu* folderOnly = makeNodeAndFolderContextMenu(*state, NodeRef(), docs, &host);
    ASSERT_NE(folderOnly, nullptr);
    EXPECT_EQ(titles(folderOnly), QStringList{"Folder “docs”"});
    EXPECT_EQ(makeNodeAndFolderContextMenu(*state, NodeRef(), NodeRef(), &host), nullptr);
}

} // namespace
} // namespace plenwick::test
