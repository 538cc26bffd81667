/*
 * LoadSettings starts from the defaults in Settings and overrides each one with its key when the
 * key is present. The time-outs pass through Seconds, which ignores values below 1 and caps large
 * ones. SaveCloudCopy writes only the two cloud keys that LoadSettings reads back.
 */
#include "backupkeeper/service/settings.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace orvanta::backupkeeper::service {
namespace {

std::chrono::seconds Seconds(const platform::IniFile& ini, const char* key,
                             std::chrono::seconds fallback, int most) {
  // A missing key yields the fallback, and so does 0 or a negative value. A BackupTimeout of
  // 100000 is capped at 86400.
  const int value = ini.ReadInteger(kSection, key, static_cast<int>(fallback.count()));
  if (value < 1) return fallback;
  return std::chrono::seconds(std::min(value, most));
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& folder) {
  const platform::IniFile ini(folder / kSettingsFile);
  Settings settings;
  // HasKey lets a key that is present but empty set an empty value, while a missing key keeps the
  // default.
  if (ini.HasKey(kSection, "User")) settings.credentials.user = ini.ReadString(kSection, "User");
  if (ini.HasKey(kSection, "Password")) {
    settings.credentials.password = ini.ReadString(kSection, "Password");
  }
  if (ini.HasKey(kSection, "ClosePassword")) {
    settings.closePassword = ini.ReadString(kSection, "ClosePassword");
  }
  settings.driver = ini.ReadString(kSection, "Driver");
  // An empty Driver, whether present or missing, means the default driver.
  if (settings.driver.empty()) settings.driver = database::DefaultDriver();
  settings.timeouts.login = Seconds(ini, "LoginTimeout", settings.timeouts.login, 120);
  settings.timeouts.query = Seconds(ini, "QueryTimeout", settings.timeouts.query, 600);
  settings.backupTimeout = Seconds(ini, "BackupTimeout", settings.backupTimeout, 24 * 3600);
  // Only exactly 1 enables the copy; any other number disables it.
  settings.cloudCopy = ini.ReadInteger(kSection, "CloudCopy", 0) == 1;
  settings.cloudFolder = ini.ReadString(kSection, "CloudFolder");
  return settings;
}

void SaveCloudCopy(const std::filesystem::path& folder, bool enabled,
                   const std::string& cloudFolder) {
  platform::IniFile ini(folder / kSettingsFile);
  ini.WriteString(kSection, "CloudCopy", enabled ? "1" : "0");
  ini.WriteString(kSection, "CloudFolder", cloudFolder);
}

}  // namespace orvanta::backupkeeper::service
