/*
 * Checks the helpers a download is built from: encoding counts and numbers, building a record
 * frame, fitting a table line into a fixed-size record, mapping check boxes to tables, and sorting
 * a handset's reply into confirmed, refused, silent or bad.
 */
#include "radiohub/download/download_tables.h"

#include <gtest/gtest.h>

#include "radiohub/support/hex_bytes.h"
#include "text/codec.h"

namespace orvanta::radiohub::download {
namespace {

using testing::Hex;
using testing::ToHex;

// Each base-200 digit is sent plus one, low digit first: 250 is 50 and 1, which go out as 0x33 and
// 0x02.
TEST(DownloadFrames, CountsAndNumbersTravelInBase200WithEveryDigitRaised) {
  struct Case {
    std::size_t value;
    const char* hex;
  } cases[] = {
      {1, "02 01"}, {199, "C8 01"}, {200, "01 02"}, {250, "33 02"}, {kMaxRecords, "C8 FE"}};
  for (const Case& c : cases) EXPECT_EQ(ToHex(Base200(c.value)), c.hex) << c.value;
  // A count above kMaxRecords has no encoding, so Base200 throws.
  EXPECT_THROW(Base200(kMaxRecords + 1), std::out_of_range);
}

TEST(DownloadFrames, ARecordGoesToEveryHandsetOfTheStation) {
  // Record 200 of 250 of the category table (index 3, 12 bytes).
  const std::string frame = BuildRecordFrame(3, 250, 200, FitRecord("01Hot", 12));
  // Checksum: (56 + 396 for "01Hot" + 7 blanks of 32) mod 128 + 1 = 37.
  EXPECT_EQ(ToHex(frame),
            "00 FE 01 04 FB 10 33 02 01 02 30 31 48 6F 74 20 20 20 20 20 20 20 25 FF");
}

// Short lines are padded with blanks and long ones are cut at the byte limit. A two-byte GBK
// character that would cross the limit becomes a blank. NUL, 0xFF and tab bytes turn into spaces.
TEST(DownloadFrames, RecordsAreCutOrPaddedWithoutBreakingACharacterOrTheFrame) {
  const std::string dish = text::Utf8ToGbk("宫保鸡丁");  // 8 bytes
  struct Case {
    std::string line;
    std::size_t bytes;
    std::string record;
  } cases[] = {
      {"abc", 5, "abc  "},
      {"abcdefgh", 5, "abcde"},
      {"a" + dish, 4, "a" + dish.substr(0, 2) + " "},  // the second character does not fit whole
      {std::string("a\0b\xFF\tc", 6), 6, "a b  c"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToHex(FitRecord(c.line, c.bytes)), ToHex(c.record));
}

// One box can select two tables, and the indexes come back sorted whatever order the tags are
// given in.
TEST(DownloadTablesTest, CheckBoxesSelectTablesAndTheirContents) {
  EXPECT_EQ(TablesForBoxTags({505}), (std::vector<int>{5, 6}));
  EXPECT_EQ(TablesForBoxTags({511, 502, 507}), (std::vector<int>{2, 7, 8, 11}));
  EXPECT_EQ(BoxTagForCaption("短信息编码"), 511);
  EXPECT_EQ(BoxTagForCaption("菜品"), 502);
  EXPECT_EQ(BoxTagForCaption("菜品套餐内容"), std::nullopt);  // comes with its heading table
  EXPECT_EQ(TableFileName(*FindTable(2)), "TXT\\菜品表.Txt");
  EXPECT_EQ(FindTable(9)->recordBytes, 23u);
  EXPECT_EQ(FindTable(1), nullptr);
}

// Codes 01 and 23 confirm, and 02 and 21 refuse. The handset number, its complement, the code's
// complement and the frame length must all match, or the reply is bad.
TEST(DownloadTablesTest, OnlyAnotherCodeThanResendOrRefusalConfirms) {
  struct Case {
    const char* reply;
    DownloadReply expected;
  } cases[] = {
      {"", DownloadReply::kSilent},
      {"00 C9 36 01 FE FF", DownloadReply::kConfirmed},
      {"00 C9 36 23 DC FF", DownloadReply::kConfirmed},
      {"00 C9 36 02 FD FF", DownloadReply::kRefused},
      {"00 C9 36 21 DE FF", DownloadReply::kRefused},
      {"00 C9 36 FF", DownloadReply::kBad},        // "nothing to say" is no confirmation
      {"00 C9 36 01 FD FF", DownloadReply::kBad},  // code complement wrong
      {"00 CA 35 01 FE FF", DownloadReply::kBad},  // another handset
      {"00 C9 36 01", DownloadReply::kBad},        // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyDownloadReply(201, Hex(c.reply)), c.expected) << c.reply;
  }
}

}  // namespace
}  // namespace orvanta::radiohub::download
