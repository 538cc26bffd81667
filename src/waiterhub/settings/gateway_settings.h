#pragma once
// The gateway's settings, read once at start-up from radaru.ini, section REVUDAD. Switches are on
// only for the text "YES".
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvanta::platform {
class IniFile;
}

namespace orvanta::waiterhub::settings {

inline constexpr const char* kSettingsFile = "radaru.ini";
inline constexpr const char* kSettingsSection = "REVUDAD";

// radaru.ini of `programFolder` (an empty profile when it is missing), for reading and writing.
platform::IniFile OpenSettingsFile(const std::filesystem::path& programFolder);

struct GatewaySettings {
  bool hasTitle = false;
  std::string title;           // GBK
  bool debug = false;          // DEBUG: T-/R-files into the daily log, canned R-files
  bool autoReadR1 = false;     // AUTOREADR1: short wait even without the answer message
  std::string defaultPrinter;  // DefaultPrinter
  bool longSocket = false;
  bool delSend = false;
  bool sendClose = false;
  std::string scaleMid = "1";
  std::string scaleLarge = "1";
  bool oldVersion = false;    // OldVersion: legacy framing without an XML declaration
  std::int64_t userId = 0;    // USERID: the restaurant's account number
  int port = 7990;            // PORT: TCP for devices, UDP for discovery
  int discoveryPort = 17992;  // DISCOVERYPORT: where discovery replies are broadcast
  std::string payUrl = "http://127.0.0.1:8088";  // PAYURL: the payment relay
  // The restaurant's shop accounts at the payment relay (no defaults). The keys are secrets: they
  // go into the relay's requests only, never into a log.
  std::string aliShopId;   // AliShopID
  std::string aliShopKey;  // AliShopKey
  std::string wxShopId;    // WXShopID
  std::string wxAppId;     // WXAPPID
  std::string wxShopKey;   // WXShopKey
  // What devices are told in their settings (query "caipu"):
  int idleToBack = 60;   // IdleToBack: seconds idle before a device returns to its main screen
  int billTimeOut = 15;  // BillTimeOut: minutes of the serving countdown
  int selfOrderDish =
      0;  // SelfOrderDish: self-ordering mode, 0-based (card first, pay after, till)

  static GatewaySettings Read(const platform::IniFile& ini);
  // Reads radaru.ini in `programFolder` (a missing file gives the defaults).
  static GatewaySettings Load(const std::filesystem::path& programFolder);

  // The window caption: TITLE when present, else "无线点菜应用服务[<port>]" with the DEBUG and
  // AUTOREADR1 marks. GBK.
  std::string Caption() const;
};

}  // namespace orvanta::waiterhub::settings
