/*
 * Tests how a scramble table is read: from its raw bytes, or as hex digits, two per entry, with
 * whitespace allowed between them. Other lengths and non-hex characters are refused. Reading the
 * key file succeeds without a table when the file is absent and fails when its content cannot be
 * read as a table.
 */
#include "scramble_key_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace orvanta::devclient {
namespace {

// Entry i holds 255 - i, so a reader that returned the entries in index order would not match.
ScrambleTable Descending() {
  ScrambleTable t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(255 - i);
  return t;
}

// Writes two lowercase digits per byte, high half first, each followed by `between`, so the
// separator also trails the last entry; 0xfd gives "fd".
std::string Hex(const ScrambleTable& t, std::string_view between) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : t) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += between;
  }
  return out;
}

TEST(ScrambleKeyFile, ReadsBothFormsOfTheTable) {
  const ScrambleTable t = Descending();
  EXPECT_EQ(ScrambleTableFromBytes(std::string(t.begin(), t.end())).ValueOr({}), t);
  EXPECT_EQ(ScrambleTableFromBytes(Hex(t, "")).ValueOr({}), t);
  EXPECT_EQ(ScrambleTableFromBytes(Hex(t, " \r\n\t")).ValueOr({}), t);
}

TEST(ScrambleKeyFile, RejectsOtherForms) {
  const ScrambleTable t = Descending();
  const std::string hex = Hex(t, "");
  EXPECT_FALSE(ScrambleTableFromBytes(""));
  EXPECT_FALSE(ScrambleTableFromBytes(std::string(155, 'x')));
  EXPECT_FALSE(ScrambleTableFromBytes(hex.substr(1)));
  EXPECT_FALSE(ScrambleTableFromBytes(hex + "00"));
  EXPECT_FALSE(ScrambleTableFromBytes("zz" + hex.substr(2)));
}

TEST(ScrambleKeyFile, AMissingFileLeavesTheDevicesTable) {
  testing::TempFolder dir;
  const auto missing = ReadScrambleKeyFile(dir / "scramble.key");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing.Value().has_value());

  dir.Write("scramble.key", Hex(Descending(), "\n"));
  const auto read = ReadScrambleKeyFile(dir / "scramble.key");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.Value(), Descending());

  dir.Write("scramble.key", "12");
  EXPECT_FALSE(ReadScrambleKeyFile(dir / "scramble.key"));
}

}  // namespace
}  // namespace orvanta::devclient
