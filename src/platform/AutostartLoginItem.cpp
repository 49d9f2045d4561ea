/*
 * Writes, reads back and removes a freedesktop autostart entry for a helper program.
 * desktopExecValue turns the program's raw path into an Exec value by quoting and escaping it, and
 * desktopExecProgram undoes that so status can check that an existing entry starts this very
 * program. status, registerItem and unregisterItem each get the entry's path afresh from
 * entryPath. registerItem writes entryText in one step, and status parses the file with
 * entryValue, which looks only inside the [Desktop Entry] group.
 */
#include "platform/AutostartLoginItem.h"

#include "base/DesktopPlaces.h"
#include "base/PathNames.h"
#include "base/TextLines.h"
#include "base/Utf8.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

namespace {

// Characters that put the Exec argument in double quotes; desktopExecProgram rejects any of them
// in an unquoted program, except the space, which ends it.
constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#()`";

// True only for a regular file this process may execute; stat follows symbolic links, so a link to
// such a file counts too.
bool isExecutableFile(const std::string& path) {
    struct stat item {};
    return ::stat(path.c_str(), &item) == 0 && S_ISREG(item.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The string escapes of a desktop entry value undone: \s \n \t \r \\.
std::string unescapeString(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept. An unknown pair such as \x keeps both characters,
        // so desktopExecProgram still sees the backslash and can reject it.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        // The pair is consumed as a whole, so a\\sb (backslash, backslash, s) gives a\sb: the
        // doubled backslash is undone first, and the s stays literal.
        switch (const char next = value[++i]) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: out.push_back('\\'); out.push_back(next); break;
        }
    }
    return out;
}

// The key's value in the [Desktop Entry] group, escapes undone; none when absent.
std::optional<std::string> entryValue(const std::string& text, std::string_view key) {
    bool inGroup = false;
    std::optional<std::string> value;
    forEachPart(text, '\n', [&](std::string_view part) {
        const std::string_view line = lineContent(part);
        if (line.empty() || line.front() == '#') return true;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            return true;
        }
        // Spaces before the = and after it are dropped. A key with a suffix, such as Exec[de],
        // does not equal the key and is passed over. A later [Desktop Entry] header opens the
        // group again.
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) return true;
        std::string_view name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != key) return true;
        std::string_view rest = line.substr(equals + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        value = unescapeString(rest);
        return false;
    });
    return value;
}

// Builds text shaped as: what “path”: reason. The path goes through repairUtf8 because it is raw
// bytes.
std::string errorText(const QString& what, const std::string& path, const QString& reason) {
    return (what + QStringLiteral(" “") + QString::fromStdString(repairUtf8(path)) + QStringLiteral("”: ") + reason)
        .toStdString();
}

} // namespace

std::string desktopExecValue(const std::string& program) {
    // Both checks run before anything is escaped or written, so a bad path throws with its cause
    // and leaves the disk untouched.
    if (!isValidUtf8(program)) throw LoginItemError("The helper’s path is not valid UTF-8 and cannot start at login.");
    for (unsigned char c : program)
        if (c < 0x20 || c == 0x7f) throw LoginItemError("The helper’s path holds a control character and cannot start at login.");
    // Quoting first: an argument with a reserved character goes in double quotes, with
    // " ` $ \ escaped by a backslash. Field codes: a literal % is doubled.
    const bool quoted = program.find_first_of(reservedInExec) != std::string::npos;
    std::string argument;
    if (quoted) argument.push_back('"');
    for (char c : program) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) argument.push_back('\\');
        argument.push_back(c);
        if (c == '%') argument.push_back('%');
    }
    if (quoted) argument.push_back('"');
    // Then the string escape of the whole value: a backslash is written twice.
    std::string value;
    // For example, /opt/a$b needs quotes because of the $ and becomes "/opt/a\$b", which is
    // written as "/opt/a\\$b".
    for (char c : argument) {
        value.push_back(c);
        if (c == '\\') value.push_back('\\');
    }
    return value;
}

// Reverses desktopExecValue in the opposite order: string escapes, then quoting, then doubled
// percent signs. Only the first argument is read; anything after the closing quote or the first
// space is ignored.
std::string desktopExecProgram(const std::string& escaped) {
    const std::string value = unescapeString(escaped);
    std::string program;
    std::size_t i = 0;
    if (!value.empty() && value.front() == '"') {
        for (i = 1; i < value.size() && value[i] != '"'; ++i) {
            // Inside quotes a backslash may only precede " ` $ or a backslash. Any other pair, or
            // a backslash at the end, makes the value malformed and the result empty.
            if (value[i] == '\\') {
                if (++i == value.size()) return {};
                if (std::strchr("\"`$\\", value[i]) == nullptr) return {};
            }
            program.push_back(value[i]);
        }
        if (i == value.size()) return {}; // no closing quote
    } else {
        // Unquoted, the program runs to the first space. A reserved character here means the value
        // is not one desktopExecValue would write, since it would have quoted it, so the result is
        // empty.
        for (; i < value.size() && value[i] != ' '; ++i) {
            if (reservedInExec.find(value[i]) != std::string_view::npos) return {};
            program.push_back(value[i]);
        }
    }
    std::string unpercented;
    // A single % starts a field code such as %f, which is not part of a path. Only %% is accepted,
    // and it becomes one %.
    for (std::size_t j = 0; j < program.size(); ++j) {
        unpercented.push_back(program[j]);
        if (program[j] == '%') {
            if (j + 1 == program.size() || program[j + 1] != '%') return {}; // a field code in the program's name
            ++j;
        }
    }
    return unpercented;
}

AutostartLoginItem::AutostartLoginItem(std::string identifier, std::string name, std::string executable)
    : identifier_(std::move(identifier)), name_(std::move(name)), executable_(std::move(executable)) {}

std::string AutostartLoginItem::entryPath() const {
    return appendingPathComponent(DesktopPlaces::fromEnvironment().userAutostart(), identifier_ + ".desktop");
}

std::string AutostartLoginItem::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + name_ + "\n"
           "Icon=tarnwell.Plenwick\n"
           "Exec=" + desktopExecValue(executable_) + "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus AutostartLoginItem::status() const {
    // Checked first, so a missing program reports notFound even while its entry remains.
    if (!isExecutableFile(executable_)) return LoginItemStatus::notFound;
    QFile file(QFile::decodeName(QByteArray::fromStdString(entryPath())));
    // A desktop entry is a few hundred bytes; anything much larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) return LoginItemStatus::notRegistered;
    const std::string text = file.readAll().toStdString();
    const std::optional<std::string> exec = entryValue(text, "Exec");
    // An entry under this file name that starts another program counts as not registered, so
    // registerItem replaces it.
    if (!exec || desktopExecProgram(*exec) != executable_) return LoginItemStatus::notRegistered;
    // Comparing an optional with a string is false when the key is absent, so only an explicit
    // Hidden=true or X-GNOME-Autostart-enabled=false turns a found entry off.
    if (entryValue(text, "Hidden") == "true" || entryValue(text, "X-GNOME-Autostart-enabled") == "false")
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

void AutostartLoginItem::registerItem() {
    if (!isExecutableFile(executable_))
        throw LoginItemError(errorText(QStringLiteral("The helper program was not found at"), executable_,
                                       QStringLiteral("it is not part of this installation.")));
    // The text is built before anything touches the disk, so a path that desktopExecValue rejects
    // throws before the folder is created.
    const std::string text = entryText();
    const std::string path = entryPath();
    const QString qpath = QFile::decodeName(QByteArray::fromStdString(path));
    const QString folder = QFileInfo(qpath).absolutePath();
    if (!QDir().mkpath(folder))
        throw LoginItemError(errorText(QStringLiteral("Couldn’t create the folder"), folder.toStdString(),
                                       QStringLiteral("check its permissions.")));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // earlier entry as it was.
    QSaveFile file(qpath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size()) ||
        !file.commit())
        throw LoginItemError(errorText(QStringLiteral("Couldn’t write"), path, file.errorString()));
}

void AutostartLoginItem::unregisterItem() {
    const std::string path = entryPath();
    // A missing file (ENOENT) counts as success, so removing an entry twice does not throw.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw LoginItemError(errorText(QStringLiteral("Couldn’t remove"), path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace plenwick
