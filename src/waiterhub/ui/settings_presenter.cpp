/*
 * Reads the keys the settings window shows into a SettingsForm and writes them back, and keeps the
 * registry's device list in step with the device grid. Values read from the file or the registry
 * go through ViewText to UTF-8, and values written go through FileText to GBK. Save writes the
 * keys and turns a throw into a message, then still runs SaveDevices, which stores the rows and
 * saves the registry, and ends with the restart notice. SetAutostart changes the autostart entry
 * at once and is not part of Save.
 */
#include "waiterhub/ui/settings_presenter.h"

#include <algorithm>
#include <exception>

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/settings/gateway_settings.h"
#include "waiterhub/ui/view_text.h"

namespace orvanta::waiterhub::ui {
namespace {

using settings::kSettingsSection;

// An off switch is removed from the file, not written as "NO". DEBUG is the exception: Save writes
// it explicitly because Form treats a missing DEBUG as on.
void WriteSwitch(platform::IniFile& ini, const char* key, bool on) {
  if (on) {
    ini.WriteString(kSettingsSection, key, "YES");
  } else {
    ini.DeleteKey(kSettingsSection, key);
  }
}

}  // namespace

std::string NextStartMessage() { return "新设置将在下次启动程序后才会有效！"; }

SettingsPresenter::SettingsPresenter(std::filesystem::path programFolder,
                                     registry::TMobileMgr& registry,
                                     platform::AutostartEntry autostart,
                                     std::filesystem::path program,
                                     std::vector<std::string> printers)
    : folder_(std::move(programFolder)),
      registry_(registry),
      autostart_(std::move(autostart)),
      program_(std::move(program)),
      printers_(std::move(printers)) {}

// Each call opens the settings file again, so the form shows what the file holds now.
SettingsForm SettingsPresenter::Form() const {
  const platform::IniFile ini = settings::OpenSettingsFile(folder_);
  const char* sec = kSettingsSection;
  auto text = [&](const char* key, std::string_view fallback = {}) {
    return ViewText(ini.ReadString(sec, key, fallback));
  };
  SettingsForm form;
  form.idleToBack = text("IdleToBack", "60");
  form.billTimeOut = text("BillTimeOut", "15");
  form.printer = text("DefaultPrinter");
  form.printers = printers_;
  // A saved printer that the machine does not list is put first so the form can still show it.
  // With printers {"A","B"} and DefaultPrinter "C", the list is {"C","A","B"}. An empty
  // DefaultPrinter adds nothing.
  if (!form.printer.empty() &&
      std::find(form.printers.begin(), form.printers.end(), form.printer) == form.printers.end()) {
    form.printers.insert(form.printers.begin(), form.printer);
  }
  form.aliShopId = text("AliShopID");
  form.aliShopKey = text("AliShopKey");
  form.wxShopId = text("WXShopID");
  form.wxShopKey = text("WXShopKey");
  form.wxAppId = text("WXAPPID");
  // An out-of-range value is clamped, so 5 shows as 2 and -3 as 0.
  form.selfOrderDish = std::clamp(ini.ReadInteger(sec, "SelfOrderDish", 0), 0, 2);
  // A missing DEBUG key counts as checked. Only a present key that does not read yes unchecks it.
  form.debug = !ini.HasKey(sec, "DEBUG") || ini.ReadYes(sec, "DEBUG");
  form.manual = ini.ReadYes(sec, "MANUAL");
  form.keyDcp = ini.ReadYes(sec, "KEYDCP");
  form.longSocket = ini.ReadYes(sec, "LongSocket");
  form.delSend = ini.ReadYes(sec, "DelSend");
  form.sendClose = ini.ReadYes(sec, "SendClose");
  form.onlyOneUser = ini.ReadYes(sec, "OnlyOneUser");
  form.newZengs = ini.ReadYes(sec, "NewZengs");
  form.newAddDish = ini.ReadYes(sec, "NewAddDish");
  form.oldVersion = ini.ReadYes(sec, "OldVersion");
  // CateLevel is not clamped. A missing value or one outside 0..2, such as 3, shows as -1, meaning
  // none chosen.
  const int level = ini.ReadInteger(sec, "CateLevel", -1);
  form.cateLevel = (level >= 0 && level <= 2) ? level : -1;
  form.autostart = autostart_.Exists();
  return form;
}

std::vector<DeviceRow> SettingsPresenter::Devices() const {
  std::vector<DeviceRow> rows;
  for (const registry::Mobile& device : registry_.Items()) {
    rows.push_back(
        DeviceRow{std::to_string(device.ID), ViewText(device.UID), ViewText(device.Name), false});
  }
  return rows;
}

std::vector<std::string> SettingsPresenter::Save(const SettingsForm& form,
                                                 const std::vector<DeviceRow>& rows) {
  std::vector<std::string> messages;
  // The try covers only the key writes. If a write throws, the keys after it are skipped and one
  // message is added, but the device rows below are still stored and the restart notice still
  // comes last.
  try {
    platform::IniFile ini = settings::OpenSettingsFile(folder_);
    const char* sec = kSettingsSection;
    auto write = [&](const char* key, const std::string& utf8) {
      // Every value is trimmed before it is converted to GBK.
      ini.WriteString(sec, key, FileText(text::Trim(utf8)));
    };
    write("IdleToBack", form.idleToBack);
    write("BillTimeOut", form.billTimeOut);
    // The printer is also written to BillPrn's Printer key, converted but not trimmed like
    // DefaultPrinter.
    ini.WriteString("BillPrn", "Printer", FileText(form.printer));
    write("DefaultPrinter", form.printer);
    write("AliShopID", form.aliShopId);
    write("AliShopKey", form.aliShopKey);
    write("WXShopID", form.wxShopId);
    write("WXShopKey", form.wxShopKey);
    write("WXAPPID", form.wxAppId);
    write("SelfOrderDish", std::to_string(std::clamp(form.selfOrderDish, 0, 2)));
    ini.WriteString(sec, "DEBUG", form.debug ? "YES" : "NO");
    WriteSwitch(ini, "MANUAL", form.manual);
    WriteSwitch(ini, "KEYDCP", form.keyDcp);
    // LongSocket is deleted on every save, whatever the form holds.
    ini.DeleteKey(sec, "LongSocket");
    WriteSwitch(ini, "DelSend", form.delSend);
    WriteSwitch(ini, "SendClose", form.sendClose);
    WriteSwitch(ini, "OnlyOneUser", form.onlyOneUser);
    WriteSwitch(ini, "NewZengs", form.newZengs);
    WriteSwitch(ini, "NewAddDish", form.newAddDish);
    WriteSwitch(ini, "OldVersion", form.oldVersion);
    // Only 0, 1 or 2 is written. -1 or any other value removes the key.
    if (form.cateLevel >= 0 && form.cateLevel <= 2) {
      ini.WriteString(sec, "CateLevel", std::to_string(form.cateLevel));
    } else {
      ini.DeleteKey(sec, "CateLevel");
    }
  } catch (const std::exception& e) {
    messages.push_back("设置没有保存：" + ViewText(e.what()));
  }
  std::vector<std::string> devices = SaveDevices(rows);
  messages.insert(messages.end(), devices.begin(), devices.end());
  messages.push_back(NextStartMessage());
  return messages;
}

// The registry is saved even when some rows were refused. A save failure is listed after the row
// messages.
std::vector<std::string> SettingsPresenter::SaveDevices(const std::vector<DeviceRow>& rows) {
  std::vector<std::string> messages = StoreDevices(rows);
  try {
    registry_.Save();
  } catch (const std::exception& e) {
    messages.push_back("设备列表没有保存：" + ViewText(e.what()));
  }
  return messages;
}

std::vector<std::string> SettingsPresenter::StoreDevices(const std::vector<DeviceRow>& rows) {
  std::vector<std::string> messages;
  std::vector<std::string> names;  // of the rows before, as stored
  // New devices are numbered from one above the highest ID, and from at least 1. IDs 3 and 7 give
  // 8; an empty registry gives 1.
  int nextNumber = 1;
  for (const registry::Mobile& device : registry_.Items())
    nextNumber = std::max(nextNumber, device.ID + 1);
  for (const DeviceRow& row : rows) {
    const std::string uid = FileText(text::Trim(row.uid));
    // A row with a blank machine number is skipped without a message.
    if (uid.empty()) continue;
    const std::string name = FileText(text::Trim(row.name));
    if (name.empty()) {
      messages.push_back("设备名称不能为空！");
      continue;
    }
    // Names are compared trimmed and in GBK across all rows that have a machine number, unchanged
    // rows included. The first row keeps the name and later rows with the same name are refused.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      messages.push_back("设备名称重复，没有保存：" + ViewText(name));
      continue;
    }
    names.push_back(name);
    // Unchanged rows take part only in the checks above.
    if (!row.changed) continue;
    const int number = text::IntDef(text::Trim(row.number), -1);
    int index = number >= 0 ? registry_.IndexOfID(number) : -1;
    // Only a blank number marks a new row. A number that is not an integer or names no registry ID
    // falls through to the check at 270 and is skipped without a message.
    if (index < 0 && text::Trim(row.number).empty()) {
      // A row typed in: a new device through the registry's own adding operation.
      if (registry_.IndexOfUID(uid) >= 0) {
        messages.push_back("设备已登记：" + ViewText(uid));
        continue;
      }
      // The device is added with an empty name, which SetUidAndName fills below. If the add fails,
      // the message shows the number padded to four digits, e.g. 8 as "0008", and nextNumber is
      // not advanced.
      index = registry_.AddMobile(uid, "", nextNumber);
      if (index < 0) {
        messages.push_back("设备名称重复，没有保存：" +
                           ViewText(text::PadLeft(std::to_string(nextNumber), '0', 4)));
        continue;
      }
      // The counter advances so each new row in one call gets its own ID.
      ++nextNumber;
    }
    if (index < 0) continue;
    registry_.SetUidAndName(index, uid, name);
  }
  return messages;
}

std::optional<std::string> SettingsPresenter::SetAutostart(bool on) {
  try {
    if (on) {
      // The entry starts the program with --home and the program folder.
      autostart_.Write({program_.string(), "--home", folder_.string()},
                       "waiterhub, the gateway for waiters' PDAs and tablets");
    } else {
      autostart_.Remove();
    }
  } catch (const std::exception& e) {
    return std::string(on ? "开机启动设置失败：" : "开机启动取消失败：") + e.what();
  }
  return std::nullopt;
}

}  // namespace orvanta::waiterhub::ui
