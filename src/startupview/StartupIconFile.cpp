#include "startupview/StartupIconFile.h"

#include "icondecoder/IconDecoderClient.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "shell/IconThemeFiles.h"

#include <QCoreApplication>
#include <QPointer>

namespace plenwick {

namespace {

// Readers at once: each waits on a decoder, so a file that takes the decoder's whole
// limit holds up the rows behind it on that reader only.
constexpr int readers = 2;

std::optional<QImage> decodedFiles(std::vector<std::string> files, int side) {
    return IconDecoderClient::shared().decode({{side, side}, std::move(files), std::nullopt, {}}).image;
}

} // namespace

StartupIconAnswer readStartupIcon(const std::string& icon, const std::vector<std::string>& iconFolders, int side) {
    if (icon.empty()) return {};
    if (icon.front() == '/') return {decodedFiles({icon}, side), false};
    ThemeIconFiles files = themeIconFilesOutsideSystem(icon, iconFolders);
    if (!files.files.empty()) return {decodedFiles(std::move(files.files), side), false};
    return {std::nullopt, !files.unknown};
}

StartupIconFiles::StartupIconFiles(std::shared_ptr<Executor> executor, QObject* parent)
    : QObject(parent), executor_(std::move(executor)) {}

StartupIconFiles& StartupIconFiles::shared() {
    // Owned by the application object, so that it goes before the program's static
    // objects; a read stuck on a dead mount doesn't hold up the exit.
    static QPointer<StartupIconFiles> files;
    if (!files)
        files = new StartupIconFiles(std::make_shared<LeavingThreadPoolExecutor>(readers), QCoreApplication::instance());
    return *files;
}

std::optional<StartupIconAnswer> StartupIconFiles::answer(const std::string& icon) {
    const auto known = answers_.find(icon);
    if (known != answers_.end()) return known->second;
    if (!pending_.insert(icon).second) return std::nullopt;
    const auto store = [this, icon](StartupIconAnswer answer) {
        pending_.erase(icon);
        if (answers_.size() >= countLimit) answers_.clear();
        answers_.emplace(icon, std::move(answer));
        emit answered(QByteArray::fromStdString(icon));
    };
    runInBackground(
        *executor_, this, [icon, folders = iconSearchFolders()] { return readStartupIcon(icon, folders, side); }, store,
        [store](std::exception_ptr) { store({}); });
    return std::nullopt;
}

} // namespace plenwick
