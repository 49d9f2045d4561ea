#include "shell/ChooseApp.h"

#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/Utf8.h"
#include "apps/AppKinds.h"
#include "platform/ByteCountFormatter.h"
#include "services/Formatters.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QMessageBox>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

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

// The panel's listing with sizes written as everywhere else in the program ("1.5 MB",
// not the file system model's "1.43 MiB"); folders show none.
class AppListing final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == sizeColumn && role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (files->isDir(source)) return QString();
                return QString::fromStdString(formatByteCount(files->size(source)));
            }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int sizeColumn = 1;
};

// Apps are files (AppImages, desktop entries) and folders (app folders, bundle-style
// ones): the dialog lists both and accepts one app of either kind.
class AppDialog : public QFileDialog {
public:
    explicit AppDialog(QWidget* parent) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog);
        // An app folder is not opened as a folder: entering one chooses it.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (!choosesOnEntering(folder)) return;
            chosen_ = folder;
            QDialog::accept();
        });
        setProxyModel(new AppListing(this));
        fitColumnsToWhatTheyShow();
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
    // The size, type and date columns are as wide as what they show ("AppImage
    // application bundle", not "App…dle"), once a folder is listed and whenever its rows
    // change, until the user sets a width by hand; the name column keeps the rest.
    void fitColumnsToWhatTheyShow() {
        auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* files = qobject_cast<QFileSystemModel*>(proxyModel() ? proxyModel()->sourceModel() : nullptr);
        if (!tree || !files) return;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        auto* fit = new QTimer(this);
        fit->setSingleShot(true);
        fit->setInterval(30);
        connect(fit, &QTimer::timeout, this, [this, view = static_cast<QAbstractItemView*>(tree), header] {
            fitting_ = true;
            for (int column = 1; column < header->count(); ++column)
                if (!setByHand_.contains(column))
                    header->resizeSection(column, std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)));
            fitting_ = false;
            widenPlaces();
        });
        // The name column stretches with the panel: only the others are set by hand.
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (!fitting_ && column > 0) setByHand_.insert(column);
        });
        const auto refit = [fit] { fit->start(); };
        connect(files, &QFileSystemModel::directoryLoaded, fit, refit);
        connect(files, &QAbstractItemModel::rowsInserted, fit, refit);
        connect(files, &QAbstractItemModel::dataChanged, fit, refit);
        connect(proxyModel(), &QAbstractItemModel::modelReset, fit, refit);
        connect(tree, &QTreeView::expanded, fit, refit);
        // Room for every column at the start.
        resize(std::max(width(), 900), std::max(height(), 520));
    }

    // The list of places beside the folder is at least as wide as its names.
    void widenPlaces() {
        auto* places = findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!places || !splitter || splitter->count() != 2) return;
        const QMargins margins = places->contentsMargins();
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(places->rootIndex()); ++row)
            widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0, places->rootIndex())).width());
        const int needed = widest + margins.left() + margins.right() +
                           places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
        QList<int> sizes = splitter->sizes();
        if (sizes[0] >= needed || sizes[0] + sizes[1] <= needed) return;
        sizes[1] -= needed - sizes[0];
        sizes[0] = needed;
        splitter->setSizes(sizes);
    }

    QString chosen_;
    bool fitting_ = false;
    QSet<int> setByHand_;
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
    dialog.setWindowTitle(QStringLiteral("Choose an App to Uninstall"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Uninstall…"));
    dialog.setDirectory(QFile::decodeName(
        QByteArray::fromStdString(appChooserStartFolder(homePath("Applications"), homeDirectory()))));
    dialog.setFileMode(QFileDialog::AnyFile); // files and folders alike
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.chosen()).toStdString();
}

} // namespace plenwick
