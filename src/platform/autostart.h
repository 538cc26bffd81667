#pragma once
// The Run values of the registry ("start this program when the user logs in") as XDG autostart
// entries: `<name>.desktop` in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// Where the entry of `name` lives.
std::filesystem::path AutostartEntryPath(std::string_view name);

// The entry's text: a desktop file that runs `command` (each word quoted as the desktop entry
// format asks).
std::string AutostartEntryText(std::string_view name, const std::vector<std::string>& command);

// Writes (or replaces) the entry; throws std::runtime_error when it cannot.
void WriteAutostartEntry(std::string_view name, const std::vector<std::string>& command);

// Removes the entry; a missing entry is no error. Throws when it exists and cannot be removed.
void RemoveAutostartEntry(std::string_view name);

bool HasAutostartEntry(std::string_view name);

}  // namespace orvanta::platform
