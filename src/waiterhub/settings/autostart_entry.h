#pragma once
// The gateway's autostart: the XDG autostart entry OrvantaREVUdad.desktop in the user's autostart
// folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), which the desktop session starts
// at login. Its Exec line runs the gateway program, quoted, with its program folder.
#include <filesystem>
#include <optional>
#include <string>

namespace orvanta::waiterhub::settings {

inline constexpr const char* kAutostartEntryName = "OrvantaREVUdad.desktop";

class AutostartEntry {
 public:
  // The entry in `autostartFolder`.
  explicit AutostartEntry(std::filesystem::path autostartFolder);
  // The folder the desktop reads: $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart;
  // nullopt when neither variable is set.
  static std::optional<std::filesystem::path> UserAutostartFolder();

  std::filesystem::path File() const { return folder_ / kAutostartEntryName; }
  bool Exists() const;
  // Writes the entry whole (the folder is created). Throws std::runtime_error with the reason.
  void Write(const std::filesystem::path& program,
             const std::filesystem::path& programFolder) const;
  // Removes the entry; a missing one is no error. Throws std::runtime_error.
  void Remove() const;

  // The entry's text.
  static std::string Text(const std::filesystem::path& program,
                          const std::filesystem::path& programFolder);

 private:
  std::filesystem::path folder_;
};

}  // namespace orvanta::waiterhub::settings
