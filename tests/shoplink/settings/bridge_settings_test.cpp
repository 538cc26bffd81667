/*
 * Tests how the bridge settings are read from radaru.ini in a folder and written back by the
 * settings dialog. LoadBridgeSettings reads one section's keys, matching names in any case, and
 * falls back to fixed defaults when the file is missing; SwitchOn turns a value into a flag.
 * SettingsDialogPresenter opens a form from an IniFile on the same file, saves it back and returns
 * the settings it wrote, and Cancel reads the file again.
 */
#include "shoplink/settings/bridge_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shoplink/settings/settings_dialog.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::settings {
namespace {

using orvanta::testing::G;

class BridgeSettingsTest : public ::testing::Test {
 protected:
  // The file is stored as GBK, so the UTF-8 test text is converted on write and converted back in
  // IniText.
  void WriteIni(const std::string& utf8) { std::ofstream(Ini(), std::ios::binary) << G(utf8); }
  std::filesystem::path Ini() const { return folder_.Path() / "radaru.ini"; }
  std::string IniText() const {
    auto bytes = platform::ReadFile(Ini());
    return bytes ? text::GbkToUtf8(*bytes) : std::string();
  }
  orvanta::testing::TempFolder folder_;
};

TEST(SwitchOnTest, OnlyWholeNumbersOtherThanZero) {
  struct Case {
    const char* text;
    bool on;
  };
  // A value is on when the whole trimmed text is an integer other than zero. A sign alone, a
  // decimal or trailing letters count as off, while a number too large for any integer type still
  // counts as on.
  const std::vector<Case> cases = {
      {"1", true},
      {"0", false},
      {"2", true},
      {"-1", true},
      {" 1 ", true},
      {"00", false},
      {"YES", false},
      {"yes", false},
      {"", false},
      {"1.5", false},
      {"2x", false},
      {"+", false},
      {"99999999999999999999", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SwitchOn(c.text), c.on) << "\"" << c.text << "\"";
}

TEST_F(BridgeSettingsTest, MissingFileGivesDefaults) {
  const BridgeSettings s = LoadBridgeSettings(folder_.Path());
  EXPECT_EQ(s.storeId, "");
  EXPECT_EQ(s.appKey, "");
  EXPECT_FALSE(s.orderKT);
  EXPECT_FALSE(s.localPrint);
  EXPECT_FALSE(s.wxDebug);
  EXPECT_EQ(s.apiUrl, "http://127.0.0.1:8090/Api/");
  EXPECT_FALSE(s.CanPoll());
}

TEST_F(BridgeSettingsTest, ReadsTheKeysOfItsSection) {
  // The same key under [OTHER] is ignored, and lower-case section and key names still match.
  WriteIni(
      "[OTHER]\r\nIWSTOREUID=wrong\r\n[revudad]\r\niwstoreuid=门店01\r\nIWAPPKEY=k3y\r\n"
      "DCKT=YES\r\nLocalPrint=1\r\nDefaultPrinter=厨房打印机\r\nWXDEBUG=abc\r\n"
      "IWAPIURL=http://10.0.0.5:9000/Api/\r\n");
  const BridgeSettings s = LoadBridgeSettings(folder_.Path());
  EXPECT_EQ(s.storeId, "门店01");
  EXPECT_EQ(s.appKey, "k3y");
  EXPECT_FALSE(s.orderKT);  // "YES" is not a whole number
  EXPECT_TRUE(s.localPrint);
  EXPECT_EQ(s.defaultPrinter, "厨房打印机");
  EXPECT_FALSE(s.wxDebug);
  EXPECT_EQ(s.apiUrl, "http://10.0.0.5:9000/Api/");
  EXPECT_TRUE(s.CanPoll());
}

TEST_F(BridgeSettingsTest, AFileCopiedInCapitalsIsFound) {
  folder_.Write("RADARU.INI", "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=k\r\n");
  // SettingsPath returns the file as it is named on disk, capitals included.
  EXPECT_EQ(SettingsPath(folder_.Path()), folder_.Path() / "RADARU.INI");
  EXPECT_EQ(LoadBridgeSettings(folder_.Path()).storeId, "S1");
}

TEST_F(BridgeSettingsTest, DialogWithStoreIdOpensFromTheFileAndSavesUnchanged) {
  WriteIni(
      "[REVUDAD]\r\nTITLE=x\r\nIWSTOREUID=S1\r\nIWAPPKEY=k3y\r\nDCKT=1\r\nLocalPrint=0\r\n"
      "DefaultPrinter=厨房\r\n");
  // Saving a form that was not changed must leave the file's text as it was, including the TITLE
  // line the form does not hold.
  const std::string before = IniText();
  platform::IniFile ini(Ini());
  SettingsDialogPresenter dialog(ini, "S1", {"厨房", "前台"});
  const SettingsForm form = dialog.Open();
  EXPECT_EQ(form.storeId, "S1");
  EXPECT_EQ(form.appKey, "k3y");
  EXPECT_TRUE(form.orderKT);
  EXPECT_FALSE(form.localPrint);
  EXPECT_EQ(form.defaultPrinter, "厨房");
  EXPECT_EQ(form.printers, (std::vector<std::string>{"厨房", "前台"}));
  const BridgeSettings saved = dialog.Save(form);
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(saved.orderKT);
  EXPECT_TRUE(saved.CanPoll());
}

TEST_F(BridgeSettingsTest, DialogWithoutStoreIdOpensEmptyAndSavingClearsTheKeys) {
  WriteIni("[REVUDAD]\r\nIWAPPKEY=k3y\r\nDCKT=1\r\nLocalPrint=1\r\nDefaultPrinter=厨房\r\n");
  platform::IniFile ini(Ini());
  // With an empty store id the form opens blank. Saving it then writes the flags as 0 instead of
  // keeping the file's 1s.
  SettingsDialogPresenter dialog(ini, "", {});
  const SettingsForm form = dialog.Open();
  EXPECT_EQ(form.appKey, "");
  EXPECT_FALSE(form.orderKT);
  const BridgeSettings saved = dialog.Save(form);
  EXPECT_EQ(saved.appKey, "");
  EXPECT_FALSE(saved.orderKT);
  EXPECT_FALSE(saved.localPrint);
  EXPECT_FALSE(saved.CanPoll());
  const std::string text = IniText();
  EXPECT_NE(text.find("DCKT=0"), std::string::npos) << text;
  EXPECT_NE(text.find("LocalPrint=0"), std::string::npos) << text;
}

TEST_F(BridgeSettingsTest, SavedFieldsStayOnTheirLine) {
  platform::IniFile ini(Ini());
  SettingsDialogPresenter dialog(ini, "", {});
  SettingsForm form = dialog.Open();
  // The CR and LF in the store id each become a blank. No extra IWAPIURL line gets into the file,
  // so the API address keeps its default.
  form.storeId = "S1\r\nIWAPIURL=http://evil/";
  form.appKey = "钥匙";
  form.orderKT = true;
  const BridgeSettings saved = dialog.Save(form);
  EXPECT_EQ(saved.apiUrl, "http://127.0.0.1:8090/Api/");
  EXPECT_EQ(saved.storeId, "S1  IWAPIURL=http://evil/");
  EXPECT_EQ(saved.appKey, "钥匙");
  EXPECT_TRUE(saved.orderKT);
  // Cancel reads back what is in the file.
  EXPECT_EQ(dialog.Cancel().appKey, "钥匙");
}

}  // namespace
}  // namespace orvanta::shoplink::settings
