/*
 * Reads registry values from an IniFile whose sections are key paths. SystemRegistryPath picks the
 * file, and ReadString checks that the value exists before reading it, so a missing value gives
 * nullopt.
 */
#include "platform/system_registry.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/file_names.h"

namespace orvanta::platform {

std::filesystem::path SystemRegistryPath(const std::filesystem::path& programFolder) {
  const char* named = std::getenv("ORVANTA_REGISTRY");
  // An empty $ORVANTA_REGISTRY counts as unset.
  if (named != nullptr && *named != '\0') return named;
  std::error_code ec;
  std::filesystem::path own = ResolveName(programFolder, kFolderRegistryFile);
  // A failed check counts as no own file.
  if (std::filesystem::is_regular_file(own, ec)) return own;
  return kSystemRegistryFile;
}

SystemRegistry::SystemRegistry(std::filesystem::path path) : file_(std::move(path)) {}

bool SystemRegistry::HasKey(std::string_view keyPath) const { return file_.HasSection(keyPath); }

std::optional<std::string> SystemRegistry::ReadString(std::string_view keyPath,
                                                      std::string_view name) const {
  if (!file_.HasKey(keyPath, name)) return std::nullopt;
  return file_.ReadString(keyPath, name);
}

}  // namespace orvanta::platform
