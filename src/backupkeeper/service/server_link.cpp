/*
 * Connection reuses the open connection while it is alive. Otherwise it discards it, reads and
 * parses the server name from the registry, and connects with the settings' driver, credentials
 * and time-outs. Each way of failing comes out as ELinkDown.
 */
#include "backupkeeper/service/server_link.h"

#include <utility>

#include "backupkeeper/database/server_address.h"
#include "backupkeeper/database/server_registry.h"
#include "platform/system_registry.h"

namespace orvanta::backupkeeper::service {

ServerLink::ServerLink(Settings settings, std::filesystem::path registryPath)
    : settings_(std::move(settings)), registryPath_(std::move(registryPath)) {}

database::OdbcConnection& ServerLink::Connection() {
  if (connection_ != nullptr && connection_->Alive()) return *connection_;
  // The dead connection is released before any step that can throw, so after a failed reconnect
  // Connected() reports false.
  connection_.reset();
  const platform::SystemRegistry registry(registryPath_);
  const platform::Loaded<std::string> serverName = database::FindServerName(registry);
  if (!serverName) throw ELinkDown(serverName.Reason());
  const auto address = database::ParseServerName(serverName.Value());
  // The message shows at most the first 100 characters of the name.
  if (!address) throw ELinkDown("ServerName 无效：" + serverName.Value().substr(0, 100));
  try {
    connection_ = std::make_unique<database::OdbcConnection>(
        database::ConnectionString(settings_.driver, *address, settings_.credentials),
        settings_.timeouts);
  } catch (const database::EDatabaseError& e) {
    // Driver errors are rewrapped so callers catch a single exception type for "no connection".
    throw ELinkDown(e.what());
  }
  return *connection_;
}

void ServerLink::Drop() { connection_.reset(); }

}  // namespace orvanta::backupkeeper::service
