#pragma once
// The pictures the startup rows' entries name that aren't the system's: an absolute
// Icon= path, or a theme icon's name found in an icon folder outside /usr (the home
// folder's, say). The entry is anybody's text and the file anybody's, so it is decoded
// by the icon decoder, in a process of its own under limits, scaled to what the row
// shows. Read off the GUI thread and kept for the windows' rows.

#include <QImage>
#include <QObject>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plenwick {

class Executor;

// What an entry's Icon= value gives the row.
struct StartupIconAnswer {
    std::optional<QImage> image; // decoded from the file it names, or its theme files outside /usr
    bool systemTheme = false;    // a name only the system's folders hold: the theme draws it
};

// The answer for `icon`, an absolute path or a theme icon's name, with the picture no
// larger than `side` × `side`; `iconFolders` are the icon theme's folders
// (iconSearchFolders). Any thread but the GUI thread: it waits for the decoder.
StartupIconAnswer readStartupIcon(const std::string& icon, const std::vector<std::string>& iconFolders, int side);

// The pictures of the startup rows, read once each in the background. GUI thread.
class StartupIconFiles final : public QObject {
    Q_OBJECT

public:
    // The side of the images kept: a row's 32 points at twice the pixels.
    static constexpr int side = 64;
    // Answers remembered; beyond that all are forgotten and read again when asked.
    static constexpr std::size_t countLimit = 256;

    explicit StartupIconFiles(std::shared_ptr<Executor> executor, QObject* parent = nullptr);
    // The process-wide one, on reader threads of its own.
    static StartupIconFiles& shared();

    // The answer for an Icon= value once it has been read; none while it is read
    // (`answered` follows).
    std::optional<StartupIconAnswer> answer(const std::string& icon);
    // Answers asked for and not in yet.
    std::size_t pendingCount() const noexcept { return pending_.size(); }

signals:
    void answered(const QByteArray& icon);

private:
    std::shared_ptr<Executor> executor_;
    std::map<std::string, StartupIconAnswer> answers_;
    std::set<std::string> pending_;
};

} // namespace plenwick
