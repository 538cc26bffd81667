/*
 * Picks the registry file by precedence: a non-empty $ORVANTA_REGISTRY, then the folder's own file
 * when it is a regular file (a failed check counts as absent), else the system path.
 */
#include "platform/registry_file.h"

#include <cstdlib>

#include "platform/file_names.h"

namespace orvanta::platform {

std::filesystem::path RegistryFilePath(const std::filesystem::path& programFolder) {
  if (const char* named = std::getenv("ORVANTA_REGISTRY"); named && *named) return named;
  std::error_code ec;
  std::filesystem::path own = ResolveName(programFolder, kFolderRegistryFile);
  if (std::filesystem::is_regular_file(own, ec)) return own;
  return kSystemRegistryFile;
}

}  // namespace orvanta::platform
