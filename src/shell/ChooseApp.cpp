#include "shell/ChooseApp.h"

#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/Utf8.h"
#include "apps/AppKinds.h"
#include "services/Formatters.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <sys/stat.h>

namespace plenwick {
namespace {

std::string bytesOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A folder taken as an app when it is entered: a bundle-style one, or an app folder
// whose own entry its reader finds (a light read: a bounded listing and a few small
// files, nothing decompressed).
bool choosesOnEntering(const QString& path) {
    const std::string folder = bytesOf(path);
    const std::optional<AppKind> kind = appKindAt(folder);
    return kind && appKindRow(*kind).folder && appLooksWhole(*kind, folder);
}


// Apps are files (AppImages, desktop entries) and folders (app folders, bundle-style
// ones): the dialog lists both and accepts one app of either kind.
class AppDialog : public QFileDialog {
public:
    explicit AppDialog(QWidget* parent) : QFileDialog(parent) {
        // An app folder is not opened as a folder: entering one chooses it.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (!choosesOnEntering(folder)) return;
            chosen_ = folder;
            QDialog::accept();
        });
    }
    QString chosen() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

protected:
    void accept() override {
        const QStringList selected = selectedFiles();
        if (selected.size() != 1) return;
        const std::optional<std::string> refusal = appChoiceRefusal(bytesOf(selected.front()));
        if (!refusal) {
            QDialog::accept();
            return;
        }
        // Say why it is not taken rather than doing nothing; the panel stays open.
        QMessageBox alert(QMessageBox::Warning, appChoiceRefusalTitle, QString::fromStdString(alertText(*refusal)),
                          QMessageBox::Ok, this);
        alert.setWindowModality(Qt::WindowModal);
        alert.exec();
    }

private:
    QString chosen_;
};

} // namespace

std::string notAnAppMessage(const std::string& path) {
    return "“" + repairUtf8(lastPathComponent(path)) + "” isn’t an app.";
}

std::optional<std::string> appChoiceRefusal(const std::string& path) {
    const std::string quoted = "“" + repairUtf8(lastPathComponent(path)) + "”";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return notAnAppMessage(path);
    if (S_ISLNK(st.st_mode)) return quoted + " is a link, not an app. Choose the app itself.";
    const std::optional<AppKind> kind = appKindAt(path);
    if (!kind) return notAnAppMessage(path);
    // A folder without its own entry is no app; a file (an AppImage) is read once
    // chosen: one that can't be read is told now, while another can still be chosen.
    if (!appLooksWhole(*kind, path)) {
        if (appKindRow(*kind).folder) return notAnAppMessage(path);
        return quoted + " looks damaged: its contents can’t be read. Download it again, or choose another app.";
    }
    return std::nullopt;
}

std::string appChooserStartFolder(const std::string& applications, const std::string& home) {
    struct stat info {};
    return ::stat(applications.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? applications : home;
}

std::optional<std::string> chooseApp(QWidget* parent) {
    AppDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Choose an App to Uninstall"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Uninstall…"));
    dialog.setDirectory(QFile::decodeName(
        QByteArray::fromStdString(appChooserStartFolder(homePath("Applications"), homeDirectory()))));
    dialog.setFileMode(QFileDialog::AnyFile); // files and folders alike
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.chosen()).toStdString();
}

} // namespace plenwick
