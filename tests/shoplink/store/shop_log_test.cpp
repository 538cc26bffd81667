/*
 * Tests ShopLog, which appends lines to a monthly file, TAVO plus year and month plus .log, under
 * the log folder, ending each line with CR LF. WriteLog writes the text as given, after turning it
 * into GBK, while Event puts the now_ time in front. ForLog keeps outside values on one short
 * line. ShowLog hands the current file to xdg-open found on PATH.
 */
#include "shoplink/store/shop_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "shoplink/support/store_fixture.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::store {
namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;
using testing::At;

class ShopLogTest : public ::testing::Test {
 protected:
  ShopLog Log() {
    // A new ShopLog for each call; the lambda reads now_ through this, so changes to now_ take
    // effect on the next call.
    return ShopLog(folder_.Path(), [this] { return now_; });
  }
  std::optional<std::string> Read(const char* name) {
    return platform::ReadFile(folder_ / "log" / name);
  }

  TempFolder folder_;
  platform::LocalTime now_ = At(2026, 3, 7, 8, 5);
};

TEST_F(ShopLogTest, LinesGoToTheMonthsFileInGbk) {
  EXPECT_TRUE(Log().WriteLog("收到订单 1025"));
  now_.second = 9;
  EXPECT_TRUE(Log().Event("save order:database is locked"));
  // The WriteLog line is GBK and has no time; the Event line starts with the time 2026-03-07
  // 08:05:09.
  EXPECT_EQ(Read("TAVO202603.log"),
            G("收到订单 1025") + "\r\n" + "2026-03-07 08:05:09 save order:database is locked\r\n");
  // April 1 moves writing to TAVO202604.log.
  now_ = At(2026, 4, 1, 0);
  Log().WriteLog("next month");
  EXPECT_EQ(Read("TAVO202604.log"), "next month\r\n");
  EXPECT_EQ(Log().CurrentFile(), folder_ / "log" / "TAVO202604.log");
}

TEST_F(ShopLogTest, AnEmptyLineCreatesNoFile) {
  // Returns false and does not even create the log folder.
  EXPECT_FALSE(Log().WriteLog(""));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "log"));
}

TEST_F(ShopLogTest, AnExistingFolderIsUsedWhateverItsCase) {
  // On a case-sensitive file system an existing "LOG" folder is used instead of a new "log".
  std::filesystem::create_directories(folder_ / "LOG");
  Log().WriteLog("x");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "LOG" / "TAVO202603.log"));
}

TEST_F(ShopLogTest, ALogThatCannotBeWrittenIsSwallowed) {
  folder_.Write("log", "a file where the folder should be");
  // A log that cannot be written only returns false, it does not throw.
  EXPECT_FALSE(Log().WriteLog("lost"));
}

TEST_F(ShopLogTest, ARunawayLineIsCut) {
  Log().WriteLog(std::string(ShopLog::kMaxWriteBytes + 100, 'a'));
  const auto bytes = Read("TAVO202603.log");
  ASSERT_TRUE(bytes);
  // kMaxWriteBytes bytes of text, then 3 for the dots and 2 for CR LF.
  EXPECT_EQ(bytes->size(), ShopLog::kMaxWriteBytes + 5);  // "..." and CR LF
}

TEST(ForLogTest, OutsideValuesStayOnOneShortLine) {
  // CR and LF each become a space.
  EXPECT_EQ(ForLog("a\r\nb"), "a  b");
  EXPECT_EQ(ForLog("12345", 3), "123...");
  // The limit counts bytes: each of these characters takes 3 UTF-8 bytes, so 4 bytes hold only
  // one, and then "..." follows.
  EXPECT_EQ(ForLog("宫保鸡丁", 4), "宫...");  // never half a character
  EXPECT_EQ(ForLog("short"), "short");
}

TEST_F(ShopLogTest, ShowLogOpensTheFileWithTheDesktopsOpener) {
  EXPECT_FALSE(ShowLog(Log())) << "no file yet";
  Log().WriteLog("x");
  // A stand-in opener on the PATH notes what it was asked to open.
  const auto opened = folder_ / "opened.txt";
  // The script writes to .tmp and then renames it, so the polling below never reads half a file.
  const auto opener = folder_.Write(
      "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + ".tmp'\nmv '" +
                          opened.string() + ".tmp' '" + opened.string() + "'\n");
  chmod(opener.c_str(), 0755);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  // The opener is put at the front of PATH only for the ShowLog call and taken off right after.
  setenv("PATH", ((folder_ / "bin").string() + ":" + path).c_str(), 1);
  const bool shown = ShowLog(Log());
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(shown);
  // The opener may finish after ShowLog returns, so the test polls for up to 5 s (500 × 10 ms).
  for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(platform::ReadFile(opened), (folder_ / "log" / "TAVO202603.log").string());
}

}  // namespace
}  // namespace orvanta::shoplink::store
