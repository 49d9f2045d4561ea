// The leftover search for one app under the current HOME and XDG variables: first the
// app it read ("app", its kind, ID and path), then one line per leftover in display
// order: kind, confidence, needs the administrator (0/1), allocated bytes and path,
// tab-separated; then "remnants=N ms=T", the time of the search alone.
//   plenwick-leftover-bench APP
// The app's icon decoded as the uninstaller window reads it: "icon=WxH" (or
// "icon=none", or "theme=NAME" for a theme icon), the time, processor time and peak
// memory growth of this program, then those of the icon decoder's run ("decoder_ms",
// "decoder_cpu_ms", "decoder_peak_kib"; "decoder=none" when none ran).
//   plenwick-leftover-bench --icon APP
// Fixture homes to run it on (then HOME=DIR, the XDG variables unset):
//   plenwick-leftover-bench --make-home DIR        5,000 entries each in ~/.config,
//       ~/.cache and ~/.local/share, an app folder DIR/Applications/Foo ("Foo",
//       identifier org.example.Foo) and its leftovers in every place, with decoys
//   plenwick-leftover-bench --make-big-home DIR    the same app with one leftover
//       folder of 100,000 files in 1,000 folders

#include "uninstaller/LeftoverSearch.h"

#include "apps/AppInfo.h"
#include "apps/AppKinds.h"
#include "uninstallerview/AppPicture.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

using namespace plenwick;

namespace {

const char* kindName(Remnant::Kind kind) {
    switch (kind) {
    case Remnant::Kind::data: return "data";
    case Remnant::Kind::settings: return "settings";
    case Remnant::Kind::cache: return "cache";
    case Remnant::Kind::flatpakData: return "flatpakData";
    case Remnant::Kind::dotEntry: return "dotEntry";
    case Remnant::Kind::desktopEntry: return "desktopEntry";
    case Remnant::Kind::icon: return "icon";
    case Remnant::Kind::startsOnItsOwn: return "startsOnItsOwn";
    case Remnant::Kind::state: return "state";
    case Remnant::Kind::program: return "program";
    }
    return "?";
}

const char* appKindName(AppKind kind) {
    switch (kind) {
    case AppKind::appImage: return "appImage";
    case AppKind::appFolder: return "appFolder";
    case AppKind::desktopEntry: return "desktopEntry";
    case AppKind::bundleFolder: return "bundleFolder";
    }
    return "?";
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int decodeIcon(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Run from the build folder, beside no bundle: the build's decoder.
    IconDecoderClient::useProgram(PLENWICK_ICON_DECODER);
    const long before = peakKiB();
    rusage from{};
    getrusage(RUSAGE_SELF, &from);
    const auto start = std::chrono::steady_clock::now();
    const AppPicture picture = appPicture({argv[2]});
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage to{};
    getrusage(RUSAGE_SELF, &to);
    const auto cpu = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    if (picture.image) std::printf("icon=%dx%d", picture.image->width(), picture.image->height());
    else if (!picture.themeIcon.empty()) std::printf("theme=%s", picture.themeIcon.c_str());
    else std::printf("icon=none");
    std::printf(" ms=%.1f cpu_ms=%.1f grew_kib=%ld", elapsed, cpu(to) - cpu(from), peakKiB() - before);
    if (picture.decoding)
        std::printf(" decoder_ms=%.1f decoder_cpu_ms=%.1f decoder_peak_kib=%ld\n", picture.decoding->wallMilliseconds,
                    picture.decoding->processorMilliseconds, picture.decoding->peakKiB);
    else
        std::printf(" decoder=none\n");
    return 0;
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// `count` entries of other programs: every fourth a folder with a file in it.
void fill(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string name = "other-program-" + std::to_string(i);
        if (i % 4 == 0) write(folder / name / "data", "x");
        else write(folder / (name + ".conf"), "x");
    }
}

int makeHome(const std::filesystem::path& home, bool big) {
    const std::filesystem::path config = home / ".config", data = home / ".local/share", cache = home / ".cache";
    fill(config, 5000);
    fill(data, 5000);
    fill(cache, 5000);
    const std::filesystem::path app = home / "Applications/Foo";
    write(app / "bin/foo", "#!/bin/sh\n");
    std::filesystem::permissions(app / "bin/foo", std::filesystem::perms::owner_all);
    write(app / "org.example.Foo.desktop",
          "[Desktop Entry]\nType=Application\nName=Foo\nExec=" + (app / "bin/foo").string() + " %U\nIcon=foo\n");
    // Its leftovers, one in every place.
    write(config / "Foo/settings.ini", std::string(4000, 'x'));
    write(cache / "foo/cache.db", std::string(90000, 'x'));
    write(data / "Foo/data.sqlite", std::string(240000, 'x'));
    write(home / ".local/state/Foo/history", std::string(2000, 'x'));
    write(home / ".var/app/org.example.Foo/config/x", std::string(1000, 'x'));
    write(home / ".foorc", "x");
    write(data / "applications/org.example.Foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\n");
    write(data / "icons/hicolor/48x48/apps/org.example.Foo.png", std::string(3000, 'x'));
    write(config / "autostart/foo-tray.desktop",
          "[Desktop Entry]\nType=Application\nName=Foo tray\nExec=" + (app / "bin/foo").string() + " --tray\n");
    write(config / "systemd/user/org.example.Foo.sync.service", "[Service]\nExecStart=/usr/bin/true\n");
    // Decoys: a look-alike, a generic word, an identifier that only shares a prefix.
    write(config / "Foobar/x", "x");
    write(cache / "cache/x", "x");
    write(data / "org.example.Foobar/x", "x");
    if (big) {
        const std::filesystem::path tree = data / "Foo/library";
        for (int folder = 0; folder < 1000; ++folder)
            for (int file = 0; file < 100; ++file)
                write(tree / std::to_string(folder) / (std::to_string(file) + ".bin"), "x");
    }
    std::printf("%s\n", app.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "--make-home") == 0 || std::strcmp(argv[1], "--make-big-home") == 0))
        return makeHome(argv[2], std::strcmp(argv[1], "--make-big-home") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--icon") == 0) return decodeIcon(argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: plenwick-leftover-bench APP | --icon APP | --make-home DIR | --make-big-home DIR\n");
        return 2;
    }
    const std::optional<AppInfo> app = readApp(argv[1]);
    if (!app) {
        std::fprintf(stderr, "plenwick-leftover-bench: “%s” isn’t an app it can read (an AppImage, an app folder "
                             "or a desktop entry).\n", argv[1]);
        return 1;
    }
    std::printf("app\t%s\t%s\t%s\n", appKindName(app->kind), app->appID.c_str(), app->url.c_str());
    const RemnantSearchRoots roots;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Remnant> remnants = findRemnants(*app, roots);
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const Remnant& r : remnants)
        std::printf("%s\t%s\t%d\t%lld\t%s\n", kindName(r.kind),
                    r.confidence == Remnant::Confidence::certain ? "certain" : "possible", r.needsAdmin ? 1 : 0,
                    static_cast<long long>(r.size), r.url.c_str());
    std::printf("remnants=%zu ms=%.1f\n", remnants.size(), elapsed);
    return 0;
}
