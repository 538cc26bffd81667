#pragma once
// The settings window "系统设置": the REVUDAD keys it shows, the device list of the registry and
// the autostart entry. Texts handed to and from the view are UTF-8; the file and the registry hold
// GBK. Keys the window does not show stay as they are in the file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::ui {

// The gateway's autostart entry, OrvantaREVUdad.desktop.
inline constexpr const char* kGatewayAutostartName = "OrvantaREVUdad";

struct SettingsForm {
  std::string idleToBack;             // IdleToBack, "60" when missing
  std::string billTimeOut;            // BillTimeOut, "15" when missing
  std::string printer;                // DefaultPrinter
  std::vector<std::string> printers;  // the machine's printers, and DefaultPrinter when missing
  std::string aliShopId, aliShopKey;
  std::string wxShopId, wxShopKey, wxAppId;
  int selfOrderDish = 0;  // "1.先刷卡", "2.后结算", "3.收银台结算"
  bool debug = true;      // checked when the key is missing
  bool manual = false, keyDcp = false;
  bool longSocket = false;  // shown only: every save removes the key
  bool delSend = false, sendClose = false, onlyOneUser = false, newZengs = false,
       newAddDish = false;
  bool oldVersion = false;  // "HD版(包含之前)"; else "PRO版(繁体版等)"
  int cateLevel = -1;       // -1: none chosen
  bool autostart = false;
};

// A row of the device grid "设备列表".
struct DeviceRow {
  std::string number;  // the registry ID; empty for a row typed in
  std::string uid;     // "机器号"
  std::string name;    // "名称"
  bool changed = false;
};

class SettingsPresenter {
 public:
  // `program` is the gateway program the autostart entry starts; `printers` the machine's.
  SettingsPresenter(std::filesystem::path programFolder, registry::TMobileMgr& registry,
                    platform::AutostartEntry autostart, std::filesystem::path program,
                    std::vector<std::string> printers);

  SettingsForm Form() const;
  std::vector<DeviceRow> Devices() const;

  // OK: writes the keys in their order, stores the device rows, saves the registry. The messages
  // to show, one by one: each refused row, a failed write, and last
  // "新设置将在下次启动程序后才会有效！".
  std::vector<std::string> Save(const SettingsForm& form, const std::vector<DeviceRow>& rows);

  // The device rows alone (the command line's "devices"): stored and the registry saved. The
  // messages of the refused rows and of a failed save; none when all went in.
  std::vector<std::string> SaveDevices(const std::vector<DeviceRow>& rows);

  // "开机启动", at once. The message to show when the entry could not be written or removed.
  std::optional<std::string> SetAutostart(bool on);

 private:
  std::vector<std::string> StoreDevices(const std::vector<DeviceRow>& rows);

  std::filesystem::path folder_;
  registry::TMobileMgr& registry_;
  platform::AutostartEntry autostart_;
  std::filesystem::path program_;
  std::vector<std::string> printers_;
};

// "新设置将在下次启动程序后才会有效！"
std::string NextStartMessage();

}  // namespace orvanta::waiterhub::ui
