#pragma once
// The way to the front desk's database server: the server's name from the registry, and one
// connection kept open, made again after it failed.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/service/settings.h"

namespace orvanta::backupkeeper::service {

// No connection: no registry key, a server name that cannot be used, or the server refused or
// did not answer. The text says which.
class ELinkDown : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ServerLink {
 public:
  // `registryPath`: the registry file to read the server from.
  ServerLink(Settings settings, std::filesystem::path registryPath);

  // The open connection, connecting first when there is none (the registry is read anew each
  // time, so a key added later is found). Throws ELinkDown.
  database::OdbcConnection& Connection();
  // Closes the connection (after a failure that may have left it unusable).
  void Drop();
  bool Connected() const { return connection_ != nullptr; }
  const Settings& CurrentSettings() const { return settings_; }

 private:
  Settings settings_;
  std::filesystem::path registryPath_;
  std::unique_ptr<database::OdbcConnection> connection_;
};

}  // namespace orvanta::backupkeeper::service
