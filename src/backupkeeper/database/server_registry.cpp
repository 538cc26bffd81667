/*
 * Walks kFrontDeskKeys in order and stops at the first key that exists. Its ServerName is the
 * answer; if that value is missing or empty, the search fails there instead of trying the later
 * keys.
 */
#include "backupkeeper/database/server_registry.h"

namespace orvanta::backupkeeper::database {

platform::Loaded<std::string> FindServerName(const platform::SystemRegistry& registry) {
  for (std::string_view key : kFrontDeskKeys) {
    if (!registry.HasKey(key)) continue;
    std::string server = registry.ReadString(key, "ServerName").value_or("");
    if (server.empty()) {
      return platform::Loaded<std::string>::Failed(std::string(kNoRegistryKey) + "：" +
                                                   std::string(key) + " 没有 ServerName");
    }
    return server;
  }
  return platform::Loaded<std::string>::Failed(kNoRegistryKey);
}

}  // namespace orvanta::backupkeeper::database
