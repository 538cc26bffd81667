#include "radiohub/settings/radiohub_dat.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::settings {
namespace {

using testing::G;

TEST(RadiohubDat, BytesAreStoredNegated) {
  EXPECT_EQ(NegateBytes(std::string("\x00\x01\x80\xFF", 4)), std::string("\x00\xFF\x80\x01", 4));
  EXPECT_EQ(NegateBytes(NegateBytes(G("点菜机"))), G("点菜机"));
}

TEST(RadiohubDat, ReadsAndWritesKeysKeepingOtherLines) {
  orvanta::testing::TempFolder home;
  const auto file = home / "radiohub.dat";
  EXPECT_EQ(ReadSetting(file, "a"), "");
  platform::WriteFileAtomically(file, NegateBytes("note\r\n[b] ==2==x\r\n"));
  EXPECT_EQ(ReadSetting(file, "b"), "2==x");
  WriteSetting(file, "b", "5");
  WriteSetting(file, G("点菜机无应答间隔时间"), "80");
  EXPECT_EQ(NegateBytes(platform::ReadFile(file).value()),
            "note\r\n[b] ==5\r\n[" + G("点菜机无应答间隔时间") + "] ==80\r\n");
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 80);
}

TEST(RadiohubDat, NoAnswerIntervalDefaultsAndFloor) {
  orvanta::testing::TempFolder home;
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 60);
  WriteSetting(home / "radiohub.dat", G("点菜机无应答间隔时间"), "5");
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 30);
  WriteSetting(home / "radiohub.dat", G("点菜机无应答间隔时间"), "");
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 60);
}

}  // namespace
}  // namespace orvanta::radiohub::settings
