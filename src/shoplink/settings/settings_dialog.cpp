/*
 * Moves settings between radaru.ini and the dialog's form. Open and Cancel reload the file before
 * reading it. Save reloads it, writes the five keys the dialog owns and reads the whole section
 * back, so the result also carries WXDEBUG and IWAPIURL as the file holds them.
 */
#include "shoplink/settings/settings_dialog.h"

#include "text/codec.h"

namespace orvanta::shoplink::settings {
namespace {

// A field is one line of the file: a line break typed or pasted into it must not start a key of
// its own.
std::string OneLine(const std::string& utf8) {
  std::string line = utf8;
  for (char& c : line) {
    // Bytes below 0x20 and 0x7F become blanks before the GBK conversion, so "a\r\nb" is written as
    // "a  b".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text::Utf8ToGbk(line);
}

}  // namespace

SettingsDialogPresenter::SettingsDialogPresenter(platform::IniFile& ini, std::string runningStoreId,
                                                 std::vector<std::string> installedPrinters)
    : ini_(ini),
      runningStoreId_(std::move(runningStoreId)),
      printers_(std::move(installedPrinters)) {}

SettingsForm SettingsDialogPresenter::Open() {
  SettingsForm form;
  // With no store id running, the text fields stay empty and the switches off; only the printer
  // list is filled.
  if (!runningStoreId_.empty()) {
    ini_.Reload();
    const BridgeSettings s = LoadBridgeSettings(ini_);
    form.storeId = s.storeId;
    form.appKey = s.appKey;
    form.defaultPrinter = s.defaultPrinter;
    form.localPrint = s.localPrint;
    form.orderKT = s.orderKT;
  }
  form.printers = printers_;
  return form;
}

BridgeSettings SettingsDialogPresenter::Save(const SettingsForm& form) {
  // Reloading first makes the writes start from the file as it is now, not from an earlier
  // reading.
  ini_.Reload();
  ini_.WriteString(kSection, "IWSTOREUID", OneLine(form.storeId));
  ini_.WriteString(kSection, "IWAPPKEY", OneLine(form.appKey));
  ini_.WriteString(kSection, "DCKT", form.orderKT ? "1" : "0");
  ini_.WriteString(kSection, "LocalPrint", form.localPrint ? "1" : "0");
  ini_.WriteString(kSection, "DefaultPrinter", OneLine(form.defaultPrinter));
  return LoadBridgeSettings(ini_);
}

BridgeSettings SettingsDialogPresenter::Cancel() {
  ini_.Reload();
  return LoadBridgeSettings(ini_);
}

}  // namespace orvanta::shoplink::settings
