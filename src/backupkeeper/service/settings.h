#pragma once
// backupkeeper.ini in the program folder, section [backupkeeper]: the database login, the close
// lock's password, the driver and the time-outs, and the cloud-folder copy.
#include <chrono>
#include <filesystem>
#include <string>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/database/server_address.h"

namespace orvanta::backupkeeper::service {

inline constexpr char kSettingsFile[] = "backupkeeper.ini";
inline constexpr char kSection[] = "backupkeeper";

struct Settings {
  database::Credentials credentials{"trnlux", "qv_mirt"};  // User, Password
  std::string closePassword = "6481";                      // ClosePassword
  std::string driver;                                      // Driver (default: FreeTDS's)
  database::Timeouts timeouts;                             // LoginTimeout, QueryTimeout (s)
  std::chrono::seconds backupTimeout{1800};                // BackupTimeout (s)
  bool cloudCopy = false;                                  // CloudCopy (1/0)
  std::string cloudFolder;                                 // CloudFolder
};

// Reads the settings of the program folder; missing keys keep their defaults.
Settings LoadSettings(const std::filesystem::path& folder);

// Writes the cloud-folder copy's two keys, keeping every other line.
void SaveCloudCopy(const std::filesystem::path& folder, bool enabled,
                   const std::string& cloudFolder);

}  // namespace orvanta::backupkeeper::service
