/*
 * Opens or reveals an item through the platform, reports a failure as a warning alert over a
 * window, and packs paths as file URLs plus text for the clipboard or a drag. openItem and
 * revealItem wrap the caller's failure callback with told, so the line handed to the callback
 * names the item before giving the reason. fileMimeData builds the one payload that copyPaths and
 * dragItems both hand on, and the clipboard or the drag takes ownership of it.
 */
#include "shell/FileActions.h"

#include "base/PathNames.h"
#include "base/Utf8.h"
#include "platform/DesktopOpener.h"
#include "platform/FileManagerReveal.h"
#include "platform/FileURL.h"
#include "services/Formatters.h"

#include <QApplication>
#include <QWidget>
#include <QClipboard>
#include <QDrag>
#include <QList>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>

namespace plenwick {

namespace {

const QString openFailedTitle = QStringLiteral("Couldn’t Open Item");
const QString revealFailedTitle = QStringLiteral("Couldn’t Reveal Item");

// The item's name, a colon and the reason, as every failure line reads.
DesktopFailure told(const std::string& path, const QString& title, FileActionFailure failed) {
    // With no callback there is nothing to wrap, so the platform call gets an empty
    // DesktopFailure.
    if (!failed) return {};
    // The path and title are copied and the callback moved into the closure, so it still works
    // when called after this function returns; the name passes through repairUtf8 before becoming
    // a QString.
    return [path, title, failed = std::move(failed)](const std::string& reason) {
        failed(title, QString::fromStdString(repairUtf8(lastPathComponent(path)) + ": " + reason));
    };
}

} // namespace

FileActionFailure alertOver(QWidget* widget) {
    // The QPointer turns null when the widget is destroyed, so a failure reported after its window
    // closed shows nothing.
    return [widget = QPointer<QWidget>(widget)](const QString& title, const QString& message) {
        if (!widget) return;
        // The title is both the window title and the main text; the message goes below it as
        // informative text.
        auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, widget->window());
        alert->setObjectName(QStringLiteral("FileActionAlert"));
        // Plain text, so a file name holding markup characters is shown as it is.
        alert->setTextFormat(Qt::PlainText);
        alert->setInformativeText(QString::fromStdString(alertText(message.toStdString())));
        // Window-modal and shown with open() rather than exec(), so no event loop is nested;
        // WA_DeleteOnClose frees the box once it is dismissed.
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    };
}

void openItem(const std::string& path, FileActionFailure failed) {
    openOnDesktop(path, told(path, openFailedTitle, std::move(failed)));
}

void revealItem(const std::string& path, FileActionFailure failed) {
    revealInFileManager(path, told(path, revealFailedTitle, std::move(failed)));
}

namespace {

// One path per line with none trailing: {"/a", "/b"} gives "/a\n/b".
std::string pathLines(const std::vector<std::string>& paths) {
    std::string lines;
    for (const std::string& path : paths) {
        if (!lines.empty()) lines += '\n';
        lines += path;
    }
    return lines;
}

} // namespace

QMimeData* fileMimeData(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(fileURL(path));
    data->setUrls(urls);
    const std::string lines = pathLines(paths);
    // Valid UTF-8 goes in as ordinary text; otherwise the raw bytes go under text/plain and a
    // repaired copy under the UTF-8 type, so a reader asking for UTF-8 still gets valid text.
    if (isValidUtf8(lines)) {
        data->setText(QString::fromStdString(lines));
    } else {
        data->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(lines));
        data->setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray::fromStdString(repairUtf8(lines)));
    }
    return data;
}

void copyPaths(const std::vector<std::string>& paths) {
    // An empty list leaves the clipboard as it was.
    if (paths.empty()) return;
    QApplication::clipboard()->setMimeData(fileMimeData(paths));
}

void dragItems(QWidget* source, const std::vector<std::string>& paths, const QPixmap& preview, QPoint hotSpot) {
    // No drag starts without a source widget or any items.
    if (!source || paths.empty()) return;
    auto* drag = new QDrag(source);
    drag->setMimeData(fileMimeData(paths));
    // Without a preview the drag keeps its default image, and the hot spot goes unused.
    if (!preview.isNull()) {
        drag->setPixmap(preview);
        drag->setHotSpot(hotSpot);
    }
    // Copy only: a file manager that took a move would carry the user's file away.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace plenwick
