#include "device_scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fetch.h"
#include "device_base64.h"
#include "support/gbk.h"

namespace orvanta::devclient {
namespace {

// A table whose byte i is i, so that the key material can be followed by hand.
ScrambleTable CountingTable() {
  ScrambleTable t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
  return t;
}

const std::string kUid40 = "0123456789abcdef0123456789abcdef01234567";

// Key "AB" over the counting table: material 0x41 ('A' - 0), 0x41 ('B' - 1), then 0 … 155
// (n = 158); start = (0x41 ^ 0x42) mod 157 + 1 = 4, step = 4 mod 9 + 1 = 5.
TEST(DeviceScrambler, FollowsTheKeyMaterialByHand) {
  const ScrambleTable table = CountingTable();
  // Positions 4, 9, 14 hold the table bytes 2, 7, 12.
  EXPECT_EQ(Scramble("abc", "AB", table), "cio");
  // Positions 4, 9, …, 154 give the table bytes 2, 7, …, 152; the next step wraps to position 1
  // (0x41) and from then on 5 more is added to every byte.
  std::string expected;
  for (int b = 2; b <= 152; b += 5) expected += static_cast<char>(b);
  expected += static_cast<char>(0x41 + 5);
  EXPECT_EQ(Scramble(std::string(32, '\0'), "AB", table), expected);
}

TEST(DeviceScrambler, KeyMaterialAndBytesWrapModulo256) {
  // Key 00 00: start 1, where the material is 0 - 1 = 0xFF; 0x05 + 0xFF = 0x104.
  EXPECT_EQ(Scramble("\x05", std::string(2, '\0'), CountingTable()), "\x04");
  EXPECT_EQ(Unscramble("\x04", std::string(2, '\0'), CountingTable()), "\x05");
}

// The devices' own table: the gateway unscrambles these exactly so.
TEST(DeviceScrambler, FixedVectorsOverTheDevicesTable) {
  const ScrambleTable& table = DevicesScrambleTable();
  EXPECT_EQ(ToBase64(Scramble("check", kUid40, table)), "0UJbIrg=");
  EXPECT_EQ(ToBase64(Scramble("query", kUid40, table)), "309bMcY=");
  EXPECT_EQ(ToBase64(Scramble("login", "DEVICE-UID", table)), "Y9KT0EU=");
  EXPECT_EQ(ToBase64(Scramble("8001", "0", table)), "6YKD7g==");
  // A key longer than the table takes the table again from its start.
  std::string longKey;
  for (int i = 0; i < 200; ++i) longKey += static_cast<char>((i * 7) & 0xFF);
  EXPECT_EQ(Scramble("orvanta", longKey, table), std::string("\x48\x55\xbd\x27\xe7\x0a\x38"));
}

TEST(DeviceScrambler, AQueryPageOpensWithTheDevicesPageKey) {
  const std::optional<std::string> page = FromBase64("/8C442AF8DLdNUBScKqg");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(Unscramble(*page, kDevicesQueryPageKey, DevicesScrambleTable()),
            testing::G("<p>今日特价</p>"));
}

TEST(DeviceScrambler, UnscrambleRestoresEveryText) {
  std::string counting;
  for (int i = 0; i < 1000; ++i) counting += static_cast<char>(i & 0xFF);
  const std::vector<std::string> keys = {"", "0", kUid40, std::string(300, 'k'), "\xFF\x80\x01"};
  const std::vector<std::string> texts = {"", "login", counting, std::string("\0a\0", 3)};
  for (const std::string& key : keys) {
    for (const std::string& text : texts) {
      EXPECT_EQ(
          Unscramble(Scramble(text, key, DevicesScrambleTable()), key, DevicesScrambleTable()),
          text)
          << key.size() << "/" << text.size();
    }
  }
}

}  // namespace
}  // namespace orvanta::devclient
