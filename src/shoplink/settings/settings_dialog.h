#pragma once
// The settings dialog "接口设置": what its fields show when it opens and what "保存" writes. The
// window only binds its widgets to SettingsForm.
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "shoplink/settings/bridge_settings.h"

namespace orvanta::shoplink::settings {

inline constexpr char kDialogCaption[] = "接口设置";

struct SettingsForm {
  std::string appKey;                 // "ApiKey"
  std::string storeId;                // "门店编号"
  bool orderKT = false;               // "下单前发送开台（KT）指令"
  std::string defaultPrinter;         // the printer text
  bool localPrint = false;            // "自动打印："
  std::vector<std::string> printers;  // the printer choice's list
};

class SettingsDialogPresenter {
 public:
  // `runningStoreId`: the store id in use; with none the fields open empty.
  SettingsDialogPresenter(platform::IniFile& ini, std::string runningStoreId,
                          std::vector<std::string> installedPrinters);

  // The fields as the dialog opens.
  SettingsForm Open();
  // "保存": writes the five keys (switches as "1"/"0") and gives the settings to run with. Throws
  // when the file cannot be written.
  BridgeSettings Save(const SettingsForm& form);
  // "取消": writes nothing; the settings as the file holds them.
  BridgeSettings Cancel();

 private:
  platform::IniFile& ini_;
  std::string runningStoreId_;
  std::vector<std::string> printers_;
};

}  // namespace orvanta::shoplink::settings
