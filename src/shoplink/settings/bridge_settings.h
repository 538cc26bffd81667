#pragma once
// The online bridge's settings: section REVUDAD of radaru.ini in the program folder. Switches are
// whole numbers ("1" on, "0" off); a value that is not one counts as off. Texts are GBK in the
// file and UTF-8 here.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace orvanta::shoplink::settings {

inline constexpr char kSection[] = "REVUDAD";
inline constexpr char kSettingsFile[] = "radaru.ini";
inline constexpr char kDefaultApiUrl[] = "http://127.0.0.1:8090/Api/";

struct BridgeSettings {
  std::string storeId;         // IWSTOREUID: sent as msid; polling is off while empty
  std::string appKey;          // IWAPPKEY: the shared signing key; polling is off while empty
  bool orderKT = false;        // DCKT: a table-opening command before each online order
  bool localPrint = false;     // LocalPrint: standalone mode prints each order's kitchen ticket
  std::string defaultPrinter;  // DefaultPrinter: empty for the system's default printer
  bool wxDebug = false;        // WXDEBUG: platform requests and answers into the log
  std::string apiUrl = kDefaultApiUrl;  // IWAPIURL: the platform's API base address

  // Both the store id and the key are needed before anything is asked of the platform.
  bool CanPoll() const { return !storeId.empty() && !appKey.empty(); }
};

// True for a whole number other than zero; false for zero and for anything that is not a whole
// number ("YES", "1.5", "", "2x").
bool SwitchOn(std::string_view text);

// radaru.ini in `programFolder` under whatever letter case it was copied with (RADARU.INI).
std::filesystem::path SettingsPath(const std::filesystem::path& programFolder);

// The settings as the file holds them now; a missing file or key gives the defaults.
BridgeSettings LoadBridgeSettings(const platform::IniFile& ini);
BridgeSettings LoadBridgeSettings(const std::filesystem::path& programFolder);

}  // namespace orvanta::shoplink::settings
