#pragma once
// What a systemd service unit file says about starting on its own: whether its
// [Install] section lets it be enabled, the program ExecStart runs, whether it is
// restarted, a template's default instance, and its description.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

struct UnitFile {
    bool installable = false;                   // [Install] names WantedBy=, RequiredBy=, UpheldBy= or Alias=
    std::optional<std::string> program;         // the first ExecStart's program
    bool keepsAlive = false;                    // Restart=always or on-failure
    std::optional<std::string> defaultInstance; // DefaultInstance= of a template
    std::optional<std::string> description;     // Description= of [Unit], as written

    friend bool operator==(const UnitFile&, const UnitFile&) = default;
};

// Far more than any real unit file.
inline constexpr std::size_t maxUnitFileSize = 1024 * 1024;

// Reads the unit's text (continued lines joined, comments skipped). In the program
// "%h" becomes `home` when one is given and "%%" becomes "%".
UnitFile parseUnitFile(std::string_view text, const std::optional<std::string>& home = std::nullopt);

// The longest description a unit is shown by; a longer one is no name for a row.
inline constexpr std::size_t maxUnitDescriptionLength = 256;

// The title of `unit` from its description, with the specifiers systemd fills there
// ("%i", "%I", "%n", "%N", "%p", "%P", "%%", and "%h" when `home` is given) filled.
// None for a description that is empty, holds another specifier, or is longer than
// maxUnitDescriptionLength once filled.
std::optional<std::string> unitTitle(std::string_view description, std::string_view unit,
                                     const std::optional<std::string>& home = std::nullopt);

// The program of one ExecStart value: its first word, unquoted, with the prefixes
// that change how it runs ("@", "-", ":", "+", "!", "|") dropped; none when empty.
std::optional<std::string> execStartProgram(std::string_view value);

// Whether a name is a template's ("name@.service") or an instance's ("name@x.service").
bool isTemplateName(std::string_view unit);
bool isInstanceName(std::string_view unit);
// The template an instance comes from: "getty@tty1.service" → "getty@.service".
std::string templateOf(std::string_view instance);
// A template's instance: "getty@.service", "tty1" → "getty@tty1.service".
std::string instanceOf(std::string_view templateName, std::string_view instance);

} // namespace plenwick
