#include "startupview/StartupIconFile.h"

#include "base/RegularFile.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "shell/IconImage.h"

#include <QCoreApplication>
#include <QPointer>

namespace plenwick {

std::optional<QImage> readIconFile(const std::string& path, int side) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    const std::optional<std::string> bytes = readRegularFile(path, maxIconFileSize);
    if (!bytes) return std::nullopt;
    return decodeIconImage(*bytes, side);
}

StartupIconFiles::StartupIconFiles(std::shared_ptr<Executor> executor, QObject* parent)
    : QObject(parent), executor_(std::move(executor)) {}

StartupIconFiles& StartupIconFiles::shared() {
    // Owned by the application object, so that it goes before the program's static
    // objects; a read stuck on a dead mount doesn't hold up the exit.
    static QPointer<StartupIconFiles> files;
    if (!files) files = new StartupIconFiles(std::make_shared<LeavingThreadPoolExecutor>(1), QCoreApplication::instance());
    return *files;
}

std::optional<QImage> StartupIconFiles::image(const std::string& path) {
    const auto known = images_.find(path);
    if (known != images_.end()) return known->second;
    if (!pending_.insert(path).second) return std::nullopt;
    const auto store = [this, path](std::optional<QImage> image) {
        pending_.erase(path);
        if (images_.size() >= countLimit) images_.clear();
        images_.emplace(path, std::move(image));
        emit imageReady(QByteArray::fromStdString(path));
    };
    runInBackground(
        *executor_, this, [path] { return readIconFile(path, side); }, store,
        [store](std::exception_ptr) { store(std::nullopt); });
    return std::nullopt;
}

} // namespace plenwick
