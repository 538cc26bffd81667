#pragma once
// The Windows registry, read from an INI-style file: one section per key path with its root
// ("[HKEY_LOCAL_MACHINE\Software\...]"), values as name=value. The file is named by
// $ORVANTA_REGISTRY, else /etc/orvanta/registry.ini. Key paths and value names compare without
// case, as the registry does; a missing or unreadable file has no keys.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace orvanta::platform {

// $ORVANTA_REGISTRY when set, else /etc/orvanta/registry.ini.
std::filesystem::path SystemRegistryPath();

class SystemRegistry {
 public:
  explicit SystemRegistry(std::filesystem::path path = SystemRegistryPath());

  // True when the key (e.g. "HKEY_LOCAL_MACHINE\Software\Qarnix\nyrdak8") exists.
  bool HasKey(std::string_view keyPath) const;
  // The string value `name` of the key; nullopt when the key or the value is missing.
  std::optional<std::string> ReadString(std::string_view keyPath, std::string_view name) const;

 private:
  IniFile file_;
};

}  // namespace orvanta::platform
