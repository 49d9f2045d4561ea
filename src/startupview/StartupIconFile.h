#pragma once
// The picture an item's entry names by an absolute Icon= path. The entry is anybody's
// text, so the file is read only when it is a regular file within a size cap, and
// decoded only when its header gives a size an icon has, scaled to what the row
// shows: never a huge image. Read off the GUI thread and kept for the windows' rows.

#include <QImage>
#include <QObject>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace plenwick {

class Executor;

// Largest icon file read.
inline constexpr std::size_t maxIconFileSize = 1024 * 1024;

// The image at `path`, no larger than `side` × `side`; none when it is no such file or
// no image that decodeIconImage takes. Any thread.
std::optional<QImage> readIconFile(const std::string& path, int side);

// The icon files of the startup rows, read once each in the background. GUI thread.
class StartupIconFiles final : public QObject {
    Q_OBJECT

public:
    // The side of the images kept: a row's 32 points at twice the pixels.
    static constexpr int side = 64;
    // Files remembered; beyond that all answers are forgotten and read again when asked.
    static constexpr std::size_t countLimit = 256;

    explicit StartupIconFiles(std::shared_ptr<Executor> executor, QObject* parent = nullptr);
    // The process-wide one, on a reader thread of its own.
    static StartupIconFiles& shared();

    // The image when it has been read; none while it is read (`imageReady` follows) or
    // when the file gives none.
    std::optional<QImage> image(const std::string& path);

signals:
    void imageReady(const QByteArray& path);

private:
    std::shared_ptr<Executor> executor_;
    std::map<std::string, std::optional<QImage>> images_;
    std::set<std::string> pending_;
};

} // namespace plenwick
