// PlenwickIconDecoder: decodes one icon that isn't the system's, for Plenwick and its
// helper, under limits of its own (DecoderConfinement.h), and writes the picture on its
// standard output (IconReply.h). Its command line is the request (IconRequest.h).
// Its exit status says how it went (IconReply.h).

#include "icondecoder/DecoderConfinement.h"
#include "icondecoder/IconDecoding.h"
#include "icondecoder/IconReply.h"
#include "icondecoder/IconRequest.h"
#include "icondecoder/IconSources.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plenwick;

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit traces the process from a thread of its own, which its
// confinement may not let it do; an answer is only good with status 0, so a failed
// check would turn every picture into none. A decoder lives for one picture.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

bool writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else reads or starts a thread.
    confineDecoder();
    const std::optional<IconRequest> request = parseIconRequest(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) return iconRequestRefusedStatus;

    // No plugin is loaded but the platform's: the image formats taken are built into
    // Qt, and the drawing renderer is linked in. The minimal platform opens no display;
    // it draws text with the system's fonts.
    QCoreApplication::setLibraryPaths({});
    qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    std::optional<QImage> image;
    bool read = false;
    forEachIconSource(*request, [&](const std::string& bytes) {
        read = true;
        image = decodeIcon(bytes, request->bound);
        return image.has_value();
    });
    if (!read) return iconNothingReadStatus;
    return image && writeAll(iconReply(*image)) ? iconDecodedStatus : iconUndecodedStatus;
}
