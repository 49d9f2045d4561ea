// The Startup Items window in its states, from recorded systemctl outputs over
// autostart entries and units made in a temporary folder, and once on this machine.

#include "startup_shots.h"

#include "app/StartupItemsServices.h"
#include "mainprogram/StartupItemsWindow.h"
#include "runtime/ManualExecutor.h"
#include "shell/FileIconCache.h"
#include "startupview/StartupIconFile.h"
#include "startupview/StartupItemRow.h"
#include "startupview/StartupItemsView.h"
#include "startupview/StartupSwitch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <map>

namespace plenwick {
namespace {

// Answers by command line with recorded outputs; anything else fails to start.
class RecordedRunner final : public ProgramRunner {
public:
    std::map<std::string, ProcessResult> answers;
    // Keys are the program path followed by each argument, each after one space, exactly as run()
    // joins them; a command that differs in any argument, or in the order of its arguments, finds
    // no answer.
    ProcessResult run(const std::string& path, const std::vector<std::string>& arguments) override {
        std::string line = path;
        for (const std::string& argument : arguments) line += " " + argument;
        const auto it = answers.find(line);
        // For example, "/bin/systemctl" with {"--user", "list-units"} is looked up as
        // "/bin/systemctl --user list-units". On a miss it returns exit code -1, empty output and
        // a not-found message, which has the shape of a program that could not be started.
        return it != answers.end() ? it->second : ProcessResult{-1, {}, "No such file or directory"};
    }
};

// Creates any missing parent folders first, so a fixture path several levels deep needs one call;
// if the file cannot be opened, nothing is written and no error is reported.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QByteArray entry(const QByteArray& name, const QString& exec, const QByteArray& more = {}) {
    // `more` is appended as it stands after the Exec line, so each extra key must end in its own
    // newline, as the callers' "Icon=...\n" values do.
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec.toUtf8() + "\n" + more;
}

QByteArray unit(const QString& program, const QByteArray& more = {}) {
    // `more` goes inside the [Service] section, before [Install], so extra keys such as
    // Restart=always belong to the service. Every unit is wanted by default.target.
    return "[Service]\nExecStart=" + program.toUtf8() + "\n" + more + "[Install]\nWantedBy=default.target\n";
}

// A rounded square of `colour` with a white disc, 128 pixels: an app's own picture.
QImage picture(const QColor& colour) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // Filling with transparent first keeps the corners outside the rounded square clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The square is inset 8 pixels on each side (8 + 112 + 8 = 128), with corner radii of 26; the
    // disc is centred at 64,64 with radius 28.
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(64, 64), 28, 28);
    return image;
}

// A camera on a red rounded square, as a drawing.
QByteArray cameraDrawing() {
    // The viewBox is 128 units on a side while width and height are 32, so the same 128-unit
    // layout that picture() uses is drawn at 32 pixels.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 128 128\">"
           "<rect x=\"8\" y=\"8\" width=\"112\" height=\"112\" rx=\"26\" fill=\"#e5484d\"/>"
           "<rect x=\"26\" y=\"42\" width=\"76\" height=\"52\" rx=\"8\" fill=\"#fff\"/>"
           "<rect x=\"50\" y=\"34\" width=\"28\" height=\"12\" rx=\"4\" fill=\"#fff\"/>"
           "<circle cx=\"64\" cy=\"68\" r=\"16\" fill=\"#e5484d\"/></svg>\n";
}

// Autostart entries and units of a busy machine.
struct Fixture {
    // Holds every fixture file and is deleted with the Fixture, so no window built from these
    // folders may outlive it.
    QTemporaryDir dir;
    RecordedRunner runner;
    // Filled at the end of the constructor with paths inside dir, and handed to each Window to
    // replace the model's folders.
    StartupItemsScanner::Folders folders;

    QString at(const QString& relative) const { return dir.filePath(relative); }

    Fixture() {
        const QString autostart = at(QStringLiteral("home/.config/autostart"));
        write(autostart + QStringLiteral("/tarnwell.Plenwick.Helper.desktop"), entry("Plenwick Helper", QStringLiteral("/bin/sh"), "Icon=tarnwell.Plenwick\n"));
        write(autostart + QStringLiteral("/chat.desktop"), entry("Chat", QStringLiteral("/bin/sh --chat"), "Icon=user-available\n"));
        write(autostart + QStringLiteral("/old-updater.desktop"),
              entry("Old Updater", at(QStringLiteral("Apps/Updater/update")), "Icon=system-software-update\n"));
        // X-GNOME-Autostart-enabled=false makes Notes an entry that is present but switched off.
        write(autostart + QStringLiteral("/notes.desktop"),
              entry("Notes", QStringLiteral("/bin/sh"), "Icon=accessories-text-editor\nX-GNOME-Autostart-enabled=false\n"));
        const QString xdg = at(QStringLiteral("etc/xdg/autostart"));
        write(xdg + QStringLiteral("/at-spi-dbus-bus.desktop"),
              entry("AT-SPI D-Bus Bus", QStringLiteral("/bin/sh --launch-immediately"), "Icon=preferences-desktop-accessibility\n"));
        write(xdg + QStringLiteral("/tracker.desktop"), entry("File Indexer", QStringLiteral("/bin/sh"), "Icon=system-search\n"));
        // Icons of apps of the user's own, each format an icon file comes in, named by path.
        const QString icons = at(QStringLiteral("home/.local/opt/icons"));
        QDir().mkpath(icons);
        write(icons + QStringLiteral("/camera.svg"), cameraDrawing());
        picture(QColor(0x34, 0xa8, 0x53)).save(icons + QStringLiteral("/clipboard.png"), "PNG");
        // The purple picture is converted to plain ARGB32 and scaled to 48 by 48 before being
        // saved as XPM. Together with the SVG and PNG files, this gives one icon file in each
        // format, each referenced by its full path.
        picture(QColor(0x9b, 0x51, 0xe0)).convertToFormat(QImage::Format_ARGB32)
            .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(icons + QStringLiteral("/weather.xpm"), "XPM");
        write(autostart + QStringLiteral("/camera.desktop"),
              entry("Screen Recorder", QStringLiteral("/bin/sh --record"), "Icon=" + (icons + QStringLiteral("/camera.svg")).toUtf8() + "\n"));
        write(autostart + QStringLiteral("/clipboard.desktop"),
              entry("Clipboard History", QStringLiteral("/bin/sh --clips"), "Icon=" + (icons + QStringLiteral("/clipboard.png")).toUtf8() + "\n"));
        write(autostart + QStringLiteral("/weather.desktop"),
              entry("Weather", QStringLiteral("/bin/sh --weather"), "Icon=" + (icons + QStringLiteral("/weather.xpm")).toUtf8() + "\n"));
        // A user entry with the same file name as the system tracker.desktop, holding only
        // Hidden=true, which under the XDG autostart rules hides the system entry of that name.
        write(autostart + QStringLiteral("/tracker.desktop"), "[Desktop Entry]\nHidden=true\n");

        const QString units = at(QStringLiteral("home/.config/systemd/user"));
        write(units + QStringLiteral("/backup.service"), unit(QStringLiteral("/bin/sh"), "Restart=always\n"));
        // ExecStart points under Apps/Sync, which no write creates, as Old Updater's Exec does
        // under Apps/Updater.
        write(units + QStringLiteral("/sync.service"), unit(at(QStringLiteral("Apps/Sync/sync"))));
        write(at(QStringLiteral("usr/lib/systemd/user/pipewire.service")), unit(QStringLiteral("/bin/sh")));
        const QString system = at(QStringLiteral("etc/systemd/system"));
        write(system + QStringLiteral("/ntp.service"), unit(QStringLiteral("/bin/sh")));
        write(at(QStringLiteral("usr/lib/systemd/system/ssh.service")), unit(QStringLiteral("/bin/sh")));
        write(at(QStringLiteral("usr/lib/systemd/system/cups.service")), unit(QStringLiteral("/bin/sh")));

        folders.userAutostart = autostart.toStdString();
        folders.systemAutostart = {xdg.toStdString()};
        // Each unit folder carries the reach reported for its units: the user's own folder is
        // yours, usr/lib/systemd/user is everyUser, and both system folders are system.
        folders.userUnits = {{units.toStdString(), StartupItem::Reach::yours},
                             {at(QStringLiteral("usr/lib/systemd/user")).toStdString(), StartupItem::Reach::everyUser}};
        folders.systemUnits = {{system.toStdString(), StartupItem::Reach::system},
                               {at(QStringLiteral("usr/lib/systemd/system")).toStdString(), StartupItem::Reach::system}};

        // Both argument tails end in "-- ", so the unit names are appended directly after them.
        const std::string files = "list-unit-files --type=service --no-legend --no-pager --plain -- ";
        const std::string loaded = "list-units --type=service --all --no-legend --no-pager --plain -- ";
        const std::string user = "/bin/systemctl --user ";
        // The unit names in each key must match, name for name and in order, the command line the
        // scanner builds; otherwise run() misses and reports a start failure.
        runner.answers[user + files + "backup.service sync.service pipewire.service"] = {
            0, "backup.service enabled enabled\nsync.service disabled enabled\npipewire.service enabled enabled\n", {}};
        // sync.service has no line here, so it appears only in list-unit-files, as disabled;
        // backup and pipewire are loaded and running.
        runner.answers[user + loaded + "backup.service sync.service pipewire.service"] = {
            0, "backup.service loaded active running Backup\npipewire.service loaded active running Sound\n", {}};
        // The same pattern for system units: cups is disabled and absent from list-units, while
        // ntp and ssh run.
        runner.answers["/bin/systemctl " + files + "ntp.service cups.service ssh.service"] = {
            0, "ntp.service enabled enabled\ncups.service disabled enabled\nssh.service enabled enabled\n", {}};
        runner.answers["/bin/systemctl " + loaded + "ntp.service cups.service ssh.service"] = {
            0, "ntp.service loaded active running NTP\nssh.service loaded active running SSH\n", {}};
    }
};

// One window whose background work runs when told to.
struct Window {
    // Background tasks wait in this executor until runAll(); it is shared with the environment the
    // window is built from.
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<StartupItemsWindow> window;

    Window(ProgramRunner* runner, std::optional<StartupItemsScanner::Folders> folders) {
        StartupItemsModel::Environment environment = standardStartupItemsEnvironment(executor);
        // The runner replaces the environment's own even when it is null; folders replace the
        // model's only when given.
        environment.scanner.runner = runner;
        window = std::make_unique<StartupItemsWindow>(std::move(environment));
        if (folders) view().model().setFolders(*folders);
        window->show();
        // Lets the show and the first layout be handled before any shot is taken.
        QApplication::processEvents();
    }
    ~Window() {
        window.reset();
        // The window is destroyed first, so events queued by its teardown are handled before the
        // next Window is built.
        QApplication::processEvents();
    }
    StartupItemsView& view() { return *window->view(); }
    void settle() {
        QElapsedTimer clock;
        clock.start();
        const auto pending = [] {
            return FileIconCache::shared().pendingCount() + StartupIconFiles::shared().pendingCount() > 0;
        };
        // Rounds 0 to 3 always run, so work queued by other work a few hops deep completes. From
        // round 4 on, the loop continues only while either icon cache has pending loads and less
        // than 3000 ms have passed; if loads finish during round 6, the check before round 7 ends
        // it.
        for (int i = 0; i < 4 || (pending() && clock.elapsed() < 3000); ++i) {
            executor->runAll();
            QApplication::processEvents();
            // The sleep applies only to the extra rounds, giving icon loading time to finish
            // without slowing the fixed rounds.
            if (i >= 4) QThread::msleep(10);
        }
    }
};

} // namespace

void shootStartupItems(const std::function<void(const QString&, QWidget&)>& save) {
    // One fixture serves all four windows; the runner's answers are changed between blocks.
    Fixture fixture;
    {
        Window w(&fixture.runner, fixture.folders);
        // Taken before settle(), while no background task has run, so the shot shows the loading
        // state.
        save(QStringLiteral("startup-loading"), *w.window);
        w.settle();
        save(QStringLiteral("startup-items"), *w.window);
        // If the view has no scroll area, the scrolled shot is skipped. The scroll bar is returned
        // to 0 afterwards so later shots start at the top.
        if (auto* scroll = w.view().findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(QStringLiteral("startup-system-services"), *w.window);
            scroll->verticalScrollBar()->setValue(0);
        }
        w.view().setSearch(QStringLiteral("sync"));
        w.settle();
        save(QStringLiteral("startup-filtered"), *w.window);
        w.view().setSearch(QStringLiteral("no such thing"));
        w.settle();
        save(QStringLiteral("startup-no-results"), *w.window);
        // Clears the filter, then sets the error directly on the model; no command is run.
        w.view().setSearch({});
        w.view().model().setActionError(
            StartupActionError::failed("Couldn’t turn on “ntp.service”.", "Failed to enable unit: Access denied"));
        w.settle();
        // errorAlert() may return null, in which case no shot is saved.
        if (QMessageBox* alert = w.view().errorAlert()) save(QStringLiteral("startup-error-alert"), *alert);
        w.view().model().setActionError(std::nullopt);
        w.settle();
        // The first system item without a removal refusal gets a removal request. The loop breaks
        // after that item whether or not a confirmation appeared.
        for (const StartupItem& item : w.view().model().items()) {
            if (item.reach != StartupItem::Reach::system || item.removalRefusal()) continue;
            w.view().requestRemoval(item);
            w.settle();
            if (QMessageBox* confirm = w.view().confirmation()) {
                save(QStringLiteral("startup-confirm-removal"), *confirm);
                // Rejecting the confirmation leaves the item in place.
                confirm->reject();
            }
            break;
        }
    }
    {
        // A system service switched off where no password can be asked for: the alert
        // words pkexec's failure, and the switch shows the service's state again.
        fixture.runner.answers["/usr/bin/pkexec /bin/systemctl disable --now -- ntp.service"] = {
            127, {}, "Error getting authority: Error initializing authority: Could not connect: No such file or directory\n"};
        // This window picks up the pkexec answer added above, which exits with 127 and only a
        // message on stderr.
        Window w(&fixture.runner, fixture.folders);
        w.settle();
        if (auto* scroll = w.view().findChild<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        for (StartupItemRow* row : w.view().rows()) {
            if (row->item().label != "ntp.service" || !row->enabledSwitch()) continue;
            // Clicking the ntp switch runs the disable command through the runner, so the recorded
            // failure is what settle() lets the view show.
            row->enabledSwitch()->click();
            w.settle();
            save(QStringLiteral("startup-failed-switch"), *w.window);
            if (QMessageBox* alert = w.view().errorAlert()) save(QStringLiteral("startup-failed-switch-alert"), *alert);
            break;
        }
    }
    {
        // No service manager to ask: entries list, units with their state unknown.
        fixture.runner.answers.clear();
        // With no answers left, every systemctl call returns the start failure from run().
        Window w(&fixture.runner, fixture.folders);
        w.settle();
        save(QStringLiteral("startup-no-service-manager"), *w.window);
    }
    {
        // This machine: the standard folders and the real tools.
        Window w(nullptr, std::nullopt);
        // A null runner and the model's own folders, so the shot depends on whatever this machine
        // has.
        w.settle();
        save(QStringLiteral("startup-this-machine"), *w.window);
    }
}

} // namespace plenwick
