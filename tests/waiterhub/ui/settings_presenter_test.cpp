/*
 * Tests the settings presenter over a temporary home folder holding radaru.ini and the device
 * registry. Form should show each key or its default, and Save should rewrite the REVUDAD keys in
 * a fixed order while keeping unknown keys. Save also stores device rows in the registry, refusing
 * duplicate and empty names, and reports failures as messages instead of throwing. Each presenter
 * gets an autostart entry inside the home folder and two installed printers, Kitchen and Bar.
 */
#include "waiterhub/ui/settings_presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::ui {
namespace {

using orvanta::testing::G;

class SettingsPresenterTest : public ::testing::Test {
 protected:
  // The registry is loaded before any presenter is built, so Devices sees whatever it holds.
  SettingsPresenterTest() { registry_.Load(); }

  SettingsPresenter Presenter() {
    return SettingsPresenter(home_.Path(), registry_,
                             platform::AutostartEntry(home_ / "autostart", kGatewayAutostartName),
                             "/opt/orvanta/waiterhub", {"Kitchen", "Bar"});
  }
  std::string Ini() { return platform::ReadFile(home_ / "radaru.ini").value_or(""); }

  orvanta::testing::TempFolder home_;
  // Declared after home_, so the registry is built on a folder that already exists.
  registry::TMobileMgr registry_{home_.Path(), 0,
                                 platform::FixedClock(platform::LocalTime{2026, 12, 13, 9, 0, 0})};
};

TEST_F(SettingsPresenterTest, MissingKeysShowTheirDefaultsAndDebugChecked) {
  const SettingsForm form = Presenter().Form();
  EXPECT_EQ(form.idleToBack, "60");
  EXPECT_EQ(form.billTimeOut, "15");
  EXPECT_TRUE(form.debug);
  EXPECT_FALSE(form.longSocket);
  // With the key missing, cateLevel reads as -1.
  EXPECT_EQ(form.cateLevel, -1);
  EXPECT_EQ(form.printers, (std::vector<std::string>{"Kitchen", "Bar"}));
  EXPECT_FALSE(form.autostart);
}

TEST_F(SettingsPresenterTest, SaveWritesTheKeysInOrderRemovesLongSocketAndKeepsTheOthers) {
  home_.Write("radaru.ini",
              "[REVUDAD]\r\nTITLE=" + G("一号店") +
                  "\r\nLongSocket=YES\r\nPORT=7992\r\nDelSend=YES\r\nDefaultPrinter=Gone\r\n");
  auto presenter = Presenter();
  SettingsForm form = presenter.Form();
  EXPECT_TRUE(form.longSocket);
  EXPECT_TRUE(form.debug);                   // missing: checked
  EXPECT_EQ(form.printers.front(), "Gone");  // kept in the list though not installed
  form.printer = "Bar";
  form.delSend = false;
  form.newAddDish = true;
  form.debug = false;
  form.cateLevel = 2;
  form.aliShopKey = "secret";
  // The only message is the restart notice.
  const auto messages = presenter.Save(form, presenter.Devices());
  EXPECT_EQ(messages, (std::vector<std::string>{"新设置将在下次启动程序后才会有效！"}));
  // LongSocket and DelSend=YES are gone, while TITLE and PORT keep their places. DefaultPrinter is
  // rewritten where it stood, the form's keys follow in a fixed order, and the printer is also
  // written to [BillPrn].
  EXPECT_EQ(Ini(), "[REVUDAD]\r\nTITLE=" + G("一号店") +
                       "\r\nPORT=7992\r\nDefaultPrinter=Bar\r\n"
                       "IdleToBack=60\r\nBillTimeOut=15\r\nAliShopID=\r\nAliShopKey=secret\r\n"
                       "WXShopID=\r\nWXShopKey=\r\nWXAPPID=\r\nSelfOrderDish=0\r\nDEBUG=NO\r\n"
                       "NewAddDish=YES\r\nCateLevel=2\r\n"
                       "[BillPrn]\r\nPrinter=Bar\r\n");
}

TEST_F(SettingsPresenterTest, AFileWithoutDebugSavesDebugYes) {
  home_.Write("radaru.ini", "[REVUDAD]\r\nUSERID=3\r\n");
  auto presenter = Presenter();
  // The form is saved exactly as it was read, with an empty device list.
  presenter.Save(presenter.Form(), {});
  platform::IniFile ini(home_ / "radaru.ini");
  EXPECT_EQ(ini.ReadString("REVUDAD", "DEBUG"), "YES");
  EXPECT_EQ(ini.ReadString("REVUDAD", "USERID"), "3");
  EXPECT_FALSE(ini.HasKey("REVUDAD", "LongSocket"));
}

TEST_F(SettingsPresenterTest, DeviceRowsAreCheckedStoredAndAdded) {
  registry_.AddMobile("UID-A", "", 1);
  registry_.AddMobile("UID-B", "", 2);
  auto presenter = Presenter();
  auto rows = presenter.Devices();
  ASSERT_EQ(rows.size(), 2u);
  // A device registered with an empty name shows as 0001 for id 1, and as 0002 for id 2 further
  // down.
  EXPECT_EQ(rows[0].name, "0001");
  rows[1].name = "#12";  // named as the row before
  rows[1].changed = true;
  rows[0].name = "#12";
  rows[0].changed = true;
  rows.push_back(DeviceRow{"", " UID-NEW ", "0009", true});  // typed in: added
  rows.push_back(DeviceRow{"", "UID-X", "", true});          // no name
  rows.push_back(DeviceRow{"", "", "", true});               // the empty last row
  // Rows are handled in order: row 0 keeps #12, and row 1 is refused as a duplicate so it keeps
  // 0002. UID-X is refused for its empty name, the blank row is ignored, and the typed-in row is
  // trimmed and added.
  const auto messages = presenter.Save(presenter.Form(), rows);
  EXPECT_EQ(messages, (std::vector<std::string>{"设备名称重复，没有保存：#12", "设备名称不能为空！",
                                                "新设置将在下次启动程序后才会有效！"}));
  // Reloading from disk shows that Save really wrote the registry.
  registry::TMobileMgr reloaded(home_.Path(), 0);
  ASSERT_TRUE(reloaded.Load());
  ASSERT_EQ(reloaded.Count(), 3);
  EXPECT_EQ(reloaded.At(0).Name, "#12");
  EXPECT_EQ(reloaded.At(1).Name, "0002");
  EXPECT_EQ(reloaded.At(2).UID, "UID-NEW");
  // The added device gets the id after the highest one already stored.
  EXPECT_EQ(reloaded.At(2).ID, 3);
  EXPECT_EQ(reloaded.At(2).Name, "0009");
  // Renaming the device to #12 lets desk 12 find UID-A.
  EXPECT_EQ(reloaded.FindSrcidByDesk("12"), "UID-A");
}

TEST_F(SettingsPresenterTest, AutostartIsWrittenAndRemovedAtOnce) {
  auto presenter = Presenter();
  EXPECT_EQ(presenter.SetAutostart(true), std::nullopt);
  // The Exec line quotes the executable and passes --home with the home folder.
  const std::string entry = platform::ReadFile(home_ / "autostart/OrvantaREVUdad.desktop").value();
  EXPECT_NE(
      entry.find("Exec=\"/opt/orvanta/waiterhub\" \"--home\" \"" + home_.Path().string() + "\""),
      std::string::npos);
  EXPECT_TRUE(presenter.Form().autostart);
  EXPECT_EQ(presenter.SetAutostart(false), std::nullopt);
  EXPECT_FALSE(presenter.Form().autostart);
  // Removing an entry that is already absent still returns no message.
  EXPECT_EQ(presenter.SetAutostart(false), std::nullopt);  // already gone
}

TEST_F(SettingsPresenterTest, AnUnwritableAutostartFolderOrSettingsFileIsToldNotThrown) {
  // Root ignores file permissions, so neither failure below could happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  // A plain file where the autostart folder should be stops the folder from being made.
  home_.Write("autostart", "a file where the folder should be");
  auto presenter = Presenter();
  const auto message = presenter.SetAutostart(true);
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->starts_with("开机启动设置失败："));

  home_.Write("radaru.ini", "[REVUDAD]\r\nDEBUG=NO\r\n");
  // Only the folder loses write permission, not radaru.ini itself. Permissions are restored before
  // any ASSERT, because an early return would otherwise leave the temporary folder undeletable.
  std::filesystem::permissions(
      home_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const auto messages = presenter.Save(presenter.Form(), {});
  std::filesystem::permissions(home_.Path(), std::filesystem::perms::owner_all);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_TRUE(messages.front().starts_with("设置没有保存："));
  EXPECT_EQ(Ini(), "[REVUDAD]\r\nDEBUG=NO\r\n");
}

}  // namespace
}  // namespace orvanta::waiterhub::ui
