#include "platform/rotating_log.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(RotatingLog, MovesTheFileAsideOnlyWhenTheEntryWouldNotFit) {
  testing::TempFolder dir;
  const auto path = dir / "logs/device.log";
  const auto old = dir / "logs/device.log.1";
  AppendToRotatingLog(path, "12345", 10);  // folders created
  AppendToRotatingLog(path, "67890", 10);  // exactly full: stays
  EXPECT_EQ(ReadFile(path), "1234567890");
  EXPECT_FALSE(std::filesystem::exists(old));

  AppendToRotatingLog(path, "a", 10);  // one byte too many: a new file
  EXPECT_EQ(ReadFile(path), "a");
  EXPECT_EQ(ReadFile(old), "1234567890");

  AppendToRotatingLog(path, "bcdefghij", 10);
  AppendToRotatingLog(path, "k", 10);  // the file before is replaced
  EXPECT_EQ(ReadFile(path), "k");
  EXPECT_EQ(ReadFile(old), "abcdefghij");
}

TEST(RotatingLog, AnOversizedEntryIsWrittenWholeIntoAFileOfItsOwn) {
  testing::TempFolder dir;
  const auto path = dir / "device.log";
  AppendToRotatingLog(path, std::string(25, 'x'),
                      10);  // a missing or empty file is never moved aside
  EXPECT_EQ(ReadFile(path), std::string(25, 'x'));
  EXPECT_FALSE(std::filesystem::exists(dir / "device.log.1"));
  AppendToRotatingLog(path, "y", 10);
  EXPECT_EQ(ReadFile(path), "y");
  EXPECT_EQ(ReadFile(dir / "device.log.1"), std::string(25, 'x'));
}

}  // namespace
}  // namespace orvanta::platform
