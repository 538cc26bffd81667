#pragma once
// The Run values of the registry ("start this program when the user logs in") as XDG autostart
// entries: `<name>.desktop` in the user's autostart folder, which the desktop session starts at
// login. waiterhub's "开机启动" and backupkeeper's autostart buttons write and remove them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// The folder the desktop reads: $XDG_CONFIG_HOME/autostart (an absolute path only), else
// $HOME/.config/autostart; nullopt when neither variable is set.
std::optional<std::filesystem::path> UserAutostartFolder();

class AutostartEntry {
 public:
  // The entry `<name>.desktop` in `folder`.
  AutostartEntry(std::filesystem::path folder, std::string name);
  // The entry in the user's autostart folder (the root's .config when the user has none).
  static AutostartEntry ForUser(std::string name);

  std::filesystem::path File() const;
  bool Exists() const;
  // Writes the entry whole (the folder is created) running `command`, one argument a word.
  // Throws std::runtime_error with the reason (also for an argument holding a line break, which
  // an Exec line cannot carry).
  void Write(const std::vector<std::string>& command, std::string_view comment = {}) const;
  // Removes the entry; a missing one is no error. Throws std::runtime_error.
  void Remove() const;

  // The entry's text. Each argument is quoted as the desktop entry format asks: inside double
  // quotes ", `, $ and \ take a backslash, and as the file's own string escapes apply first, every
  // backslash is written doubled; % is doubled (the format's field codes).
  static std::string Text(std::string_view name, const std::vector<std::string>& command,
                          std::string_view comment = {});

 private:
  std::filesystem::path folder_;
  std::string name_;
};

}  // namespace orvanta::platform
