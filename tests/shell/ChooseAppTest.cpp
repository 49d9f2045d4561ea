#include "shell/ChooseApp.h"

#include "common/AppImageFixture.h"
#include "common/TestSupport.h"

#include "platform/ByteCountFormatter.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace plenwick::test {
namespace {

TEST(AppChooser, OpensInTheApplicationsFolderElseAtHome) {
    TempFolder root;
    const std::string applications = root / "Applications", home = root / "home";
    std::filesystem::create_directory(home);
    EXPECT_EQ(appChooserStartFolder(applications, home), home) << "no applications folder: home, not the working folder";
    writeFile(applications, "not a folder");
    EXPECT_EQ(appChooserStartFolder(applications, home), home);
    std::filesystem::remove(applications);
    std::filesystem::create_directory(applications);
    EXPECT_EQ(appChooserStartFolder(applications, home), applications);
}

// Runs `step` once the modal window of type T is up (checked every few milliseconds).
template <typename T>
void whenShown(std::function<void(T&)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* shown = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            timer->stop();
            step(*shown);
        }
    });
    timer->start(10);
}

// Chooses `item` in the panel, expecting a refusal: the alert's title and text, and
// whether the panel stayed open for another choice (the test then cancels it).
struct Refusal {
    QString title, text;
    bool stillAsking = false;
};
Refusal refusalOf(const std::string& folder, const std::string& item) {
    Refusal refusal;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(folder));
        // Typed as its name: the listing may not have loaded yet.
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(std::filesystem::path(item).filename().string()));
        whenShown<QMessageBox>([&](QMessageBox& alert) {
            refusal.title = alert.windowTitle();
            refusal.text = alert.text();
            alert.accept();
            QTimer::singleShot(0, &dialog, [&] {
                refusal.stillAsking = dialog.isVisible();
                dialog.reject();
            });
        });
        // As the panel's "Uninstall…" button does.
        QTimer::singleShot(0, &dialog, [&] { static_cast<QDialog&>(dialog).accept(); });
    });
    EXPECT_EQ(chooseApp(), std::nullopt);
    return refusal;
}

TEST(AppChooser, WhatIsNoAppIsRefusedWithAReason) {
    EXPECT_EQ(notAnAppMessage("/home/me/Documents"), "“Documents” isn’t an app.");
    EXPECT_EQ(notAnAppMessage("/tmp/bad\xff"), "“bad\uFFFD” isn’t an app.") << "shown, not raw bytes";

    TempFolder root;
    std::filesystem::create_directory(root / "Photos");
    // A folder whose entry runs a program elsewhere (a folder of launchers) is no app.
    std::filesystem::create_directory(root / "Launchers");
    writeFile(root / "Launchers/foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=/opt/foo/foo\n");
    writeFile(root / "notes.txt", "not an app");
    writeFile(root / "tool", "#!/bin/sh\n"); // a program, but no AppImage
    for (const char* name : {"Photos", "Launchers", "notes.txt", "tool"}) {
        const Refusal refusal = refusalOf(root.path(), root / name);
        EXPECT_EQ(refusal.title.toStdString(), "Can’t Uninstall");
        EXPECT_EQ(refusal.text.toStdString(), "“" + std::string(name) + "” isn’t an app.");
        EXPECT_TRUE(refusal.stillAsking);
    }

    // A link to an app is not the app: the panel says so and stays open for it.
    const std::string image = appImage({ImageNode::file("zed.desktop", "[Desktop Entry]\nType=Application\n"
                                                                       "Name=Zed\nExec=zed\n")});
    writeFile(root / "Zed.AppImage", image);
    std::filesystem::create_symlink(root / "Zed.AppImage", root / "ZedLink.AppImage");
    std::filesystem::create_directory_symlink(root / "Launchers", root / "LauncherLink");
    EXPECT_EQ(appChoiceRefusal(root / "Zed.AppImage"), std::nullopt);
    for (const char* name : {"ZedLink.AppImage", "LauncherLink"}) {
        const Refusal refusal = refusalOf(root.path(), root / name);
        EXPECT_EQ(refusal.text.toStdString(), "“" + std::string(name) + "” is a link, not an app. Choose the app itself.");
        EXPECT_TRUE(refusal.stillAsking) << name;
    }
    // A download cut short, or an image whose start is garbage, looks damaged: told
    // while another can still be chosen, as every refusal is.
    writeFile(root / "Cut.AppImage", image.substr(0, appImageStub().size() + 200));
    std::string garbled = image;
    for (std::size_t at = appImageStub().size(); at < appImageStub().size() + 96; ++at) garbled[at] = 'x';
    writeFile(root / "Garbled.AppImage", garbled);
    writeFile(root / "Stub.AppImage", appImageStub()); // the program without its image
    for (const char* name : {"Cut.AppImage", "Garbled.AppImage", "Stub.AppImage"}) {
        const Refusal refusal = refusalOf(root.path(), root / name);
        EXPECT_EQ(refusal.text.toStdString(), "“" + std::string(name) +
                                                  "” looks damaged: its contents can’t be read. Download it again, "
                                                  "or choose another app.");
        EXPECT_TRUE(refusal.stillAsking) << name;
    }
}

// Chooses `item` in the panel as its "Uninstall…" button would; what the panel returns.
std::optional<std::string> choose(const std::string& folder, const std::string& item) {
    whenShown<QFileDialog>([=](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(folder));
        // Typed as its name: the listing may not have loaded yet.
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(std::filesystem::path(item).filename().string()));
        QTimer::singleShot(0, &dialog, [&dialog] {
            // An alert would say the item is no app: recorded, and the panel cancelled.
            // The watch goes with the panel.
            auto* watch = new QTimer(&dialog);
            QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog, watch] {
                auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!alert) return;
                watch->stop();
                ADD_FAILURE() << alert->text().toStdString();
                alert->accept();
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
            });
            watch->start(10);
            static_cast<QDialog&>(dialog).accept();
        });
    });
    return chooseApp();
}

TEST(AppChooser, TakesAppImagesAppFoldersAndDesktopEntries) {
    TempFolder root;
    writeFile(root / "Foo.AppImage",
              appImage({ImageNode::file("foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\n")}));
    // A desktop entry is an app where menus find it.
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", root / "share");
    std::filesystem::create_directories(root / "share/applications");
    writeFile(root / "share/applications/foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\n");
    std::filesystem::create_directory(root / "Bar");
    writeProgram(root / "Bar/bar");
    writeFile(root / "Bar/bar.desktop", "[Desktop Entry]\nType=Application\nName=Bar\nExec=bar\n");
    EXPECT_EQ(choose(root.path(), root / "Foo.AppImage"), root / "Foo.AppImage");
    EXPECT_EQ(choose(root / "share/applications", root / "share/applications/foo.desktop"),
              root / "share/applications/foo.desktop");
    EXPECT_EQ(choose(root.path(), root / "Bar"), root / "Bar");
    std::filesystem::create_directories(root / "Baz.app/Contents");
    writeFile(root / "Baz.app/Contents/Info.plist", "");
    EXPECT_EQ(choose(root.path(), root / "Baz.app"), root / "Baz.app") << "a bundle-style folder, by its name";
}

// The panel lists sizes as the rest of the program writes them, and every column but
// the name's is as wide as what it shows: "AppImage application bundle", not "App…dle".
TEST(AppChooser, ListsSizesInTheProgramsUnitsAndColumnsThatShowTheirTexts) {
    TempFolder root;
    std::string image = appImage({ImageNode::file("foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\n")});
    image.resize(1'500'000, '\0');
    writeFile(root / "Foo.AppImage", image);
    writeFile(root / "notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    std::filesystem::create_directory(root / "Bar");

    // Every panel keeps its widths for the next: this one starts as the first, but for
    // the list of places, left narrow.
    // The panel in its detailed view, as the user who met the cut column had it. What
    // the panels kept before is put back afterwards.
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    std::map<QString, QVariant> kept;
    settings.beginGroup(QStringLiteral("FileDialog"));
    for (const QString& key : settings.allKeys()) kept[key] = settings.value(key);
    settings.remove(QString());
    settings.setValue(QStringLiteral("shortcuts"),
                      QStringList{QStringLiteral("file:"), QUrl::fromLocalFile(QDir::homePath()).toString()});
    settings.setValue(QStringLiteral("sidebarWidth"), 40);
    settings.setValue(QStringLiteral("viewMode"), QStringLiteral("Detail"));
    settings.endGroup();
    settings.sync();
    const auto putBack = qScopeGuard([&] {
        settings.beginGroup(QStringLiteral("FileDialog"));
        settings.remove(QString());
        for (const auto& [key, value] : kept) settings.setValue(key, value);
        settings.endGroup();
        settings.sync();
    });
    std::map<QString, QString> sizes;
    std::vector<std::string> clipped;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(root.path()));
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree) {
            ADD_FAILURE() << "no detailed list";
            dialog.reject();
            return;
        }
        EXPECT_TRUE(tree->isVisible());
        const auto row = [&](const QString& name) {
            const QModelIndex parent = tree->rootIndex();
            for (int r = 0; r < tree->model()->rowCount(parent); ++r)
                if (tree->model()->index(r, 0, parent).data().toString() == name) return r;
            return -1;
        };
        const auto typeOf = [&](const QString& name) {
            return tree->model()->index(row(name), 2, tree->rootIndex()).data().toString();
        };
        // Listed, and the kinds read (the model learns them in the background).
        EXPECT_TRUE(QTest::qWaitFor([&] { return row("Foo.AppImage") >= 0 && row("notes.desktop") >= 0 && row("Bar") >= 0 &&
                                                 !typeOf("Foo.AppImage").isEmpty(); }, 5000));
        QTest::qWait(200); // the columns follow what came in
        for (const QString& name : {QStringLiteral("Foo.AppImage"), QStringLiteral("notes.desktop"), QStringLiteral("Bar")})
            sizes[name] = tree->model()->index(row(name), 1, tree->rootIndex()).data().toString();
        const auto* view = static_cast<const QAbstractItemView*>(tree);
        for (int column = 1; column < tree->header()->count(); ++column)
            if (tree->columnWidth(column) < view->sizeHintForColumn(column))
                clipped.push_back(tree->model()->headerData(column, Qt::Horizontal).toString().toStdString() + ": " +
                                  std::to_string(tree->columnWidth(column)) + " < " +
                                  std::to_string(view->sizeHintForColumn(column)));
        // The name column keeps a fair width of its own, and the places beside it show
        // their names whole.
        EXPECT_GE(tree->columnWidth(0), 200);
        if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
            EXPECT_EQ(places->model()->rowCount(places->rootIndex()), 2);
            for (int row = 0; row < places->model()->rowCount(places->rootIndex()); ++row) {
                const QModelIndex place = places->model()->index(row, 0, places->rootIndex());
                EXPECT_GE(places->viewport()->width(), places->sizeHintForIndex(place).width())
                    << place.data().toString().toStdString();
            }
        }
        dialog.reject();
    });
    EXPECT_EQ(chooseApp(), std::nullopt);
    EXPECT_EQ(sizes["Foo.AppImage"].toStdString(), formatByteCount(1'500'000));
    EXPECT_EQ(sizes["Foo.AppImage"].toStdString(), "1.5 MB");
    EXPECT_EQ(sizes["Bar"].toStdString(), "") << "a folder shows no size";
    EXPECT_TRUE(clipped.empty()) << clipped.front();
}

} // namespace
} // namespace plenwick::test
