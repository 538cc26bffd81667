/*
 * Reads the three ordering switches from the settings file on every call; nothing is cached.
 */
#include "waiterhub/commands/order_settings.h"

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::commands {

using settings::kSettingsFile;
using settings::kSettingsSection;

OrderSettings ReadOrderSettings(const std::filesystem::path& programFolder) {
  const platform::IniFile ini(platform::ResolveName(programFolder, kSettingsFile));
  OrderSettings settings;
  settings.newAddDish = ini.ReadYes(kSettingsSection, "NewAddDish");
  // The key is stored in GBK, hence Gbk on its name. It defaults to "YES", so the head line is
  // sent unless the key holds something other than "YES" in any case.
  settings.setHeadLine =
      text::EqualsNoCase(ini.ReadString(kSettingsSection, Gbk("套餐头"), "YES"), "YES");
  settings.newZengs = ini.ReadYes(kSettingsSection, "NewZengs");
  return settings;
}

}  // namespace orvanta::waiterhub::commands
