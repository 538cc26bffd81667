/*
 * Tests radiohub.dat, a settings file stored with every byte negated. NegateBytes converts both
 * ways. ReadSetting and WriteSetting find and replace "[key] ==value" lines and keep the other
 * lines. ReadNoAnswerInterval and NoAnswerIntervalMs turn one key into a wait time, using a
 * default and a floor.
 */
#include "radiohub/settings/radiohub_dat.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::settings {
namespace {

using testing::G;

TEST(RadiohubDat, BytesAreStoredNegated) {
  // Negation is modulo 256: 00 and 80 stay as they are, 01 and FF swap, and negating twice
  // restores the input.
  EXPECT_EQ(NegateBytes(std::string("\x00\x01\x80\xFF", 4)), std::string("\x00\xFF\x80\x01", 4));
  EXPECT_EQ(NegateBytes(NegateBytes(G("点菜机"))), G("点菜机"));
}

TEST(RadiohubDat, ReadsAndWritesKeysKeepingOtherLines) {
  orvanta::testing::TempFolder home;
  const auto file = home / "radiohub.dat";
  EXPECT_EQ(ReadSetting(file, "a"), "");
  platform::WriteFileAtomically(file, NegateBytes("note\r\n[b] ==2==x\r\n"));
  // The value is everything after the first " ==", so the inner "==" of "2==x" is kept.
  EXPECT_EQ(ReadSetting(file, "b"), "2==x");
  // An existing key is replaced in place, and a new key is appended after the other lines.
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
  // 5 is raised to the 30 ms floor, and an empty value falls back to the 60 ms default.
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 30);
  WriteSetting(home / "radiohub.dat", G("点菜机无应答间隔时间"), "");
  EXPECT_EQ(NoAnswerIntervalMs(home.Path()), 60);
}

TEST(RadiohubDat, AWaitTimeThatIsNoNumberIsReportedAndTheDefaultUsed) {
  struct Case {
    std::string value;  // GBK as stored
    double ms;
    bool reported;
  } cases[] = {
      {"120", 120, false},   {" 90 ", 90, false},       {"65566", 30, false},  // low 16 bits: 30
      {"65636", 100, false}, {"abc", 60, true},         {"60ms", 60, true},
      {"-80", 60, true},     {"99999999999", 60, true}, {G("六十"), 60, true},
  };
  for (const Case& c : cases) {
    orvanta::testing::TempFolder home;
    WriteSetting(home / "radiohub.dat", G("点菜机无应答间隔时间"), c.value);
    const platform::Loaded<double> setting = ReadNoAnswerInterval(home.Path());
    EXPECT_EQ(setting.ValueOr(kDefaultNoAnswerMs), c.ms) << c.value;
    EXPECT_EQ(!setting.Reason().empty(), c.reported) << c.value << setting.Reason();
    if (c.reported) {
      EXPECT_NE(setting.Reason().find("60 ms is used"), std::string::npos);
    }
  }
}

TEST(RadiohubDat, ADamagedFileGivesTheDefault) {
  orvanta::testing::TempFolder home;
  // Bytes that decode to no line with the key.
  platform::WriteFileAtomically(home / "radiohub.dat", std::string("\x01\xFF\x00\x80garbage", 12));
  EXPECT_EQ(ReadNoAnswerInterval(home.Path()).ValueOr(kDefaultNoAnswerMs), 60);
  // A key written the plain way (not negated) is not found either.
  platform::WriteFileAtomically(home / "radiohub.dat",
                                "[" + G("点菜机无应答间隔时间") + "] ==200\r\n");
  EXPECT_EQ(ReadNoAnswerInterval(home.Path()).ValueOr(kDefaultNoAnswerMs), 60);
  // Far too large to be settings.
  platform::WriteFileAtomically(home / "radiohub.dat", std::string(100 * 1024, 'x'));
  const platform::Loaded<double> setting = ReadNoAnswerInterval(home.Path());
  EXPECT_EQ(setting.ValueOr(kDefaultNoAnswerMs), 60);
  EXPECT_NE(setting.Reason().find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::radiohub::settings
