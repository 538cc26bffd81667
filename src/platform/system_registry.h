#pragma once
// The Windows registry, read from an INI-style file: one section per key path with its root
// ("[HKEY_LOCAL_MACHINE\Software\...]"), values as name=value. Key paths and value names compare
// without case, as the registry does; a missing or unreadable file has no keys.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace orvanta::platform {

// Where the installed system keeps it (a package's configuration file).
inline constexpr const char* kSystemRegistryFile = "/etc/orvanta/registry.ini";
// The name of a program folder's own registry file.
inline constexpr const char* kFolderRegistryFile = "registry.ini";

// The registry file in use: $ORVANTA_REGISTRY when set; else the program folder's registry.ini
// when there is one (its name matched without case), so that a restaurant set-up copied to a
// folder brings its own; else kSystemRegistryFile, whether or not it exists (a missing file is an
// empty registry).
std::filesystem::path SystemRegistryPath(const std::filesystem::path& programFolder);

class SystemRegistry {
 public:
  explicit SystemRegistry(std::filesystem::path path);

  // True when the key (e.g. "HKEY_LOCAL_MACHINE\Software\Qarnix\nyrdak8") exists.
  bool HasKey(std::string_view keyPath) const;
  // The string value `name` of the key; nullopt when the key or the value is missing.
  std::optional<std::string> ReadString(std::string_view keyPath, std::string_view name) const;

 private:
  IniFile file_;
};

}  // namespace orvanta::platform
