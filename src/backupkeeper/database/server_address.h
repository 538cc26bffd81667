#pragma once
// A server as SQL Server users write it ("HOST", "HOST\INSTANCE" or "HOST,PORT"; "." and
// "(local)" for this machine) and the ODBC connection string the FreeTDS driver takes for it.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::backupkeeper::database {

struct ServerAddress {
  std::string host;
  std::string instance;     // empty: the default instance
  std::optional<int> port;  // nullopt: the instance's port, or 1433
};

// nullopt when the text is no server name (empty, a bad port, characters that would change the
// connection string's meaning).
std::optional<ServerAddress> ParseServerName(std::string_view text);

struct Credentials {
  std::string user;
  std::string password;
};

// The TDS version spoken; fixed so that neither freetds.conf nor the environment changes it.
inline constexpr char kTdsVersion[] = "7.4";

// "DRIVER=...;SERVER=...;PORT=...;DATABASE=master;UID=...;PWD=...;TDS_Version=7.4;..." with every
// value braced, so a password holding ';' or '}' stays one value.
std::string ConnectionString(const std::string& driver, const ServerAddress& server,
                             const Credentials& credentials, std::string_view database = "master");

// The FreeTDS ODBC driver: the installed libtdsodbc.so when it is found, else the registered
// driver name "FreeTDS".
std::string DefaultDriver();

}  // namespace orvanta::backupkeeper::database
