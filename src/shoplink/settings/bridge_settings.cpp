/*
 * Reads the REVUDAD section into BridgeSettings. Text keys are converted from GBK, while switch
 * keys go to SwitchOn as raw text. An empty IWAPIURL keeps the default address.
 */
#include "shoplink/settings/bridge_settings.h"

#include <algorithm>

#include "platform/file_names.h"
#include "text/codec.h"

namespace orvanta::shoplink::settings {

bool SwitchOn(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // One sign is allowed: "-1" is on, while "-0" and a lone "+" are off.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // Only digits remain at this point. " 01 " is on because one digit is not 0; "000" is off.
  return std::any_of(text.begin(), text.end(), [](char c) { return c != '0'; });
}

BridgeSettings LoadBridgeSettings(const platform::IniFile& ini) {
  auto textOf = [&](const char* key) { return text::GbkToUtf8(ini.ReadString(kSection, key)); };
  BridgeSettings s;
  s.storeId = textOf("IWSTOREUID");
  s.appKey = textOf("IWAPPKEY");
  s.orderKT = SwitchOn(ini.ReadString(kSection, "DCKT"));
  s.localPrint = SwitchOn(ini.ReadString(kSection, "LocalPrint"));
  s.defaultPrinter = textOf("DefaultPrinter");
  s.wxDebug = SwitchOn(ini.ReadString(kSection, "WXDEBUG"));
  const std::string url = textOf("IWAPIURL");
  if (!url.empty()) s.apiUrl = url;
  return s;
}

std::filesystem::path SettingsPath(const std::filesystem::path& programFolder) {
  return platform::ResolveName(programFolder, kSettingsFile);
}

BridgeSettings LoadBridgeSettings(const std::filesystem::path& programFolder) {
  return LoadBridgeSettings(platform::IniFile(SettingsPath(programFolder)));
}

}  // namespace orvanta::shoplink::settings
