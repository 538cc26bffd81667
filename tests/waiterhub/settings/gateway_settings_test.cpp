/*
 * These tests check GatewaySettings::Load against a RADARU.INI in a temporary folder. They cover
 * the defaults without a file, file, section and key names matched regardless of case, which
 * switch values count as on, and the port range check. They also check the caption built from the
 * port, the debug flag or TITLE.
 */
#include "waiterhub/settings/gateway_settings.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::settings {
namespace {
using testing::G;

TEST(GatewaySettings, DefaultsWithoutAFile) {
  testing::TempFolder dir;
  GatewaySettings s = GatewaySettings::Load(dir.Path());
  EXPECT_EQ(s.port, 7990);
  EXPECT_EQ(s.discoveryPort, 17992);
  EXPECT_EQ(s.scaleMid, "1");
  EXPECT_FALSE(s.debug);
  EXPECT_EQ(s.payUrl, "http://127.0.0.1:8088");
  EXPECT_EQ(s.Caption(), G("无线点菜应用服务[7990]"));
}

// Only yes in any case turns a switch on. The values 1 and TRUE leave longSocket and delSend off.
TEST(GatewaySettings, SwitchesAreOnOnlyForYes) {
  testing::TempFolder dir;
  dir.Write("RADARU.INI",
            "[revudad]\r\nDEBUG=yes\r\nAUTOREADR1=YES\r\nLongSocket=1\r\nDelSend=TRUE\r\n"
            "SendClose=YES\r\nPORT=7992\r\nDISCOVERYPORT=99999\r\nUSERID=42\r\nScaleMid=2\r\n");
  GatewaySettings s = GatewaySettings::Load(dir.Path());
  EXPECT_TRUE(s.debug);
  EXPECT_TRUE(s.autoReadR1);
  EXPECT_FALSE(s.longSocket);
  EXPECT_FALSE(s.delSend);
  EXPECT_TRUE(s.sendClose);
  EXPECT_EQ(s.port, 7992);
  // 99999 is above the 16-bit port limit of 65535.
  EXPECT_EQ(s.discoveryPort, 17992) << "an impossible port keeps the default";
  EXPECT_EQ(s.userId, 42);
  EXPECT_EQ(s.scaleMid, "2");
  // Debug on adds its marker after the port in the caption.
  EXPECT_EQ(s.Caption(), G("无线点菜应用服务[7992]  *调试日志**"));
}

TEST(GatewaySettings, TitleReplacesTheCaption) {
  testing::TempFolder dir;
  // A lower-case file name and an upper-case section still match. TITLE replaces the whole
  // caption, and no debug marker is added even with DEBUG=YES.
  dir.Write("radaru.ini", "[REVUDAD]\r\nTITLE=" + G("一号店") + "\r\nDEBUG=YES\r\n");
  EXPECT_EQ(GatewaySettings::Load(dir.Path()).Caption(), G("一号店"));
}

TEST(GatewaySettings, PaymentRelayAndShopAccounts) {
  testing::TempFolder dir;
  dir.Write("radaru.ini",
            "[REVUDAD]\r\nPAYURL=https://pay.example:9443/\r\naliSHOPid=A01\r\nAliShopKey=k1\r\n"
            "WXShopID=W01\r\nWXAPPID=wxapp\r\nWXShopKey=k2\r\n");
  GatewaySettings s = GatewaySettings::Load(dir.Path());
  EXPECT_EQ(s.payUrl, "https://pay.example:9443/");
  EXPECT_EQ(s.aliShopId, "A01");
  EXPECT_EQ(s.aliShopKey, "k1");
  EXPECT_EQ(s.wxShopId, "W01");
  EXPECT_EQ(s.wxAppId, "wxapp");
  EXPECT_EQ(s.wxShopKey, "k2");
  // Without a file the shop key stays empty.
  EXPECT_EQ(GatewaySettings::Load(testing::TempFolder().Path()).aliShopKey, "");
}

}  // namespace
}  // namespace orvanta::waiterhub::settings
