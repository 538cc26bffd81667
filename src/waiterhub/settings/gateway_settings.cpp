/*
 * Reads the REVUDAD section of radaru.ini into GatewaySettings and builds the window caption from
 * those settings. Load opens the file through OpenSettingsFile and passes it to Read, and Read
 * takes each key with the struct's own default as its fallback wherever the struct has one.
 */
#include "waiterhub/settings/gateway_settings.h"

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/codec.h"

namespace orvanta::waiterhub::settings {
namespace {

// A value outside 1..65535 falls back instead of being clamped: with the default 7990, PORT=0 or
// PORT=70000 gives 7990, while PORT=8000 stays 8000.
int PortOr(const platform::IniFile& ini, const char* key, int fallback) {
  int value = ini.ReadInteger(kSettingsSection, key, fallback);
  return (value > 0 && value < 65536) ? value : fallback;
}

}  // namespace

platform::IniFile OpenSettingsFile(const std::filesystem::path& programFolder) {
  return platform::IniFile(platform::ResolveName(programFolder, kSettingsFile));
}

GatewaySettings GatewaySettings::Read(const platform::IniFile& ini) {
  GatewaySettings s;
  const char* sec = kSettingsSection;
  // Presence is tracked apart from the value, so an empty TITLE still counts and Caption then
  // returns an empty caption instead of the generated one.
  s.hasTitle = ini.HasKey(sec, "TITLE");
  s.title = ini.ReadString(sec, "TITLE");
  s.debug = ini.ReadYes(sec, "DEBUG");
  s.autoReadR1 = ini.ReadYes(sec, "AUTOREADR1");
  s.defaultPrinter = ini.ReadString(sec, "DefaultPrinter");
  s.longSocket = ini.ReadYes(sec, "LongSocket");
  s.delSend = ini.ReadYes(sec, "DelSend");
  s.sendClose = ini.ReadYes(sec, "SendClose");
  s.scaleMid = ini.ReadString(sec, "ScaleMid", "1");
  s.scaleLarge = ini.ReadString(sec, "ScaleLarge", "1");
  s.oldVersion = ini.ReadYes(sec, "OldVersion");
  s.userId = ini.ReadInteger(sec, "USERID", 0);
  // s.port and s.discoveryPort still hold the struct defaults here, so a missing or bad value
  // keeps 7990 and 17992.
  s.port = PortOr(ini, "PORT", s.port);
  s.discoveryPort = PortOr(ini, "DISCOVERYPORT", s.discoveryPort);
  s.payUrl = ini.ReadString(sec, "PAYURL", s.payUrl);
  s.aliShopId = ini.ReadString(sec, "AliShopID");
  s.aliShopKey = ini.ReadString(sec, "AliShopKey");
  s.wxShopId = ini.ReadString(sec, "WXShopID");
  s.wxAppId = ini.ReadString(sec, "WXAPPID");
  s.wxShopKey = ini.ReadString(sec, "WXShopKey");
  s.idleToBack = ini.ReadInteger(sec, "IdleToBack", s.idleToBack);
  s.billTimeOut = ini.ReadInteger(sec, "BillTimeOut", s.billTimeOut);
  s.selfOrderDish = ini.ReadInteger(sec, "SelfOrderDish", s.selfOrderDish);
  return s;
}

GatewaySettings GatewaySettings::Load(const std::filesystem::path& programFolder) {
  return Read(OpenSettingsFile(programFolder));
}

std::string GatewaySettings::Caption() const {
  if (hasTitle) return title;
  // Example: port 7990 with DEBUG and AUTOREADR1 on gives 无线点菜应用服务[7990]  *调试日志** in GBK; the port
  // digits are ASCII, so they need no conversion.
  std::string caption = text::Utf8ToGbk("无线点菜应用服务[") + std::to_string(port) + "]";
  if (debug) caption += text::Utf8ToGbk("  *调试日志*");
  if (autoReadR1) caption += "*";
  return caption;
}

}  // namespace orvanta::waiterhub::settings
