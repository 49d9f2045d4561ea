/*
 * Reads desktop entries through GLib's key-file parser and turns Exec lines and entry paths into
 * arguments and IDs. readDesktopEntryFile opens the file without following a final link and caps
 * its size, then hands the bytes to parseDesktopEntry. parseDesktopEntry loads them into a
 * GKeyFile owned by a unique_ptr and copies each wanted key of the one group through three small
 * readers. Missing keys become empty strings or false, except X-GNOME-Autostart-enabled, which
 * stays unset so callers can tell absent from false.
 */
#include "apps/DesktopEntry.h"

#include "base/PathNames.h"
#include "base/RegularFile.h"

#include <glib.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace plenwick {
namespace {

// The one group every key is read from; bytes without it parse to nothing.
constexpr const char* group = "Desktop Entry";

struct KeyFileFree {
    void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// A string value; empty when missing or not valid UTF-8.
std::string stringValue(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, group, key, nullptr);
    if (!value) return {};
    std::string text(value);
    // GLib hands back a buffer the caller must free, so the text is copied out before g_free.
    g_free(value);
    return text;
}

// The value for the first of the current locale's languages that has one (Name[de_DE],
// Name[de], then Name).
std::string localeStringValue(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_locale_string(file, group, key, nullptr, nullptr);
    if (!value) return {};
    std::string text(value);
    g_free(value);
    return text;
}

std::optional<bool> booleanValue(GKeyFile* file, const char* key) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, group, key, &error);
    // A missing key or a value that is neither true nor false sets the error, which is what
    // separates them from a real false.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

} // namespace

bool isDesktopEntryName(std::string_view name) noexcept {
    // The strict size test keeps a non-empty stem: "a.desktop" (9 bytes) passes, ".desktop" (8)
    // does not.
    return name.size() > desktopEntrySuffix.size() && name.ends_with(desktopEntrySuffix);
}

std::string withoutDesktopEntrySuffix(std::string name) {
    if (isDesktopEntryName(name)) name.resize(name.size() - desktopEntrySuffix.size());
    return name;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view bytes) {
    // Checked before loading, so an oversized buffer is never handed to the parser.
    if (bytes.size() > maxDesktopEntrySize) return std::nullopt;
    KeyFile file(g_key_file_new());
    // The explicit length lets the bytes be unterminated, as a string_view may be.
    if (!g_key_file_load_from_data(file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    if (!g_key_file_has_group(file.get(), group)) return std::nullopt;
    DesktopEntry entry;
    entry.type = stringValue(file.get(), "Type");
    entry.name = localeStringValue(file.get(), "Name");
    entry.exec = stringValue(file.get(), "Exec");
    entry.tryExec = stringValue(file.get(), "TryExec");
    entry.icon = localeStringValue(file.get(), "Icon");
    entry.startupWMClass = stringValue(file.get(), "StartupWMClass");
    entry.flatpakID = stringValue(file.get(), "X-Flatpak");
    entry.appImageVersion = stringValue(file.get(), "X-AppImage-Version");
    entry.hidden = booleanValue(file.get(), "Hidden").value_or(false);
    entry.noDisplay = booleanValue(file.get(), "NoDisplay").value_or(false);
    entry.gnomeAutostartEnabled = booleanValue(file.get(), "X-GNOME-Autostart-enabled");
    return entry;
}

std::optional<DesktopEntry> readDesktopEntryFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO at the path, and O_NOFOLLOW makes a final
    // symbolic link fail the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // The descriptor is closed right after this read, whether it succeeded or not, so parsing runs
    // with no file held open.
    const std::optional<std::string> bytes = readOpenRegularFile(fd, maxDesktopEntrySize);
    ::close(fd);
    if (!bytes) return std::nullopt;
    return parseDesktopEntry(*bytes);
}

// Example: `prog "a b" %U --x=%%` gives prog, a b and --x=%.
std::vector<std::string> execArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false; // something, even "", was written to `current`
    // Stays true while the argument has taken only field codes, which finish then drops.
    bool onlyFieldCodes = true;
    bool quoted = false;
    auto finish = [&] {
        // An argument made of field codes alone stands for what the launcher would
        // put there: nothing here.
        if (inArgument && !(current.empty() && onlyFieldCodes)) arguments.push_back(current);
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Inside quotes a backslash escapes only ", `, $ and \; before any other character the
        // backslash is kept as written. A field code is dropped here too, and %% is kept as %.
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                current += exec[++i];
            } else if (c == '%' && i + 1 < exec.size()) {
                if (exec[++i] == '%') current += '%';
            } else {
                current += c;
            }
            continue;
        }
        // Runs of whitespace add nothing, since finish ignores an argument nothing was written to.
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
            onlyFieldCodes = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            inArgument = true;
            if (exec[++i] == '%') {
                current += '%';
                onlyFieldCodes = false;
            }
        } else {
            current += c;
            inArgument = true;
            onlyFieldCodes = false;
        }
    }
    // The arguments collected so far are discarded along with the rest.
    if (quoted) return {};
    finish();
    return arguments;
}

std::string desktopFileID(const std::string& path, const std::string& applicationsFolder) {
    const std::string_view trimmed = withoutTrailingSlashes(applicationsFolder);
    // One trailing slash makes the prefix test below match whole components only, so /a/apps does
    // not claim /a/apps2.
    const std::string folder = trimmed.ends_with('/') ? std::string(trimmed) : std::string(trimmed) + "/";
    if (!path.starts_with(folder) || path.size() == folder.size()) return lastPathComponent(path);
    std::string id = path.substr(folder.size());
    // "/a/apps/sub/foo.desktop" under "/a/apps" leaves "sub/foo.desktop", which becomes
    // "sub-foo.desktop".
    for (char& c : id)
        if (c == '/') c = '-';
    return id;
}

} // namespace plenwick
