/*
 * Tests the handset link framing: building short, control and data frames, the checksum, parsing
 * frames back with validation, and reading a log line and an address from a frame. Every expected
 * frame is spelled in hex as a 0x00 start byte, the handset address and its bitwise complement, an
 * optional code and its complement, for data frames a length byte, packet count, packet number,
 * data and checksum, and a closing 0xFF. ParseFrame is checked both on frames the builders make
 * and on hand-made damaged ones, so builders and parser must change together.
 */
#include "radiohub/link/wire_format.h"

#include <gtest/gtest.h>

#include "radiohub/support/hex_bytes.h"

namespace orvanta::radiohub::link {
namespace {

using testing::Hex;
using testing::ToHex;

// Without a code a frame is start, address, complement and end; a code adds itself and its
// complement, so 3 becomes 03 FC. In the data frame L counts count, number and data, and the
// checksum is (2 + 65 + 66) = 133 % 128 + 1 = 6.
TEST(WireFormat, BuildsEveryFrameKind) {
  // Handset 201 = 0xC9, complement 0x36.
  EXPECT_EQ(ToHex(BuildShortFrame(201)), "00 C9 36 FF");
  EXPECT_EQ(ToHex(BuildShortFrame(201, 3)), "00 C9 36 03 FC FF");
  // Code 5, L = 4: count 1, number 1, data "AB" (0x41 0x42); checksum (1+1+0x41+0x42) % 128 + 1.
  EXPECT_EQ(ToHex(BuildDataFrame(201, 5, 1, 1, "AB")), "00 C9 36 05 FA 04 01 01 41 42 06 FF");
}

// The checksum is the byte sum modulo 128 plus one, so it never yields 0 and its top value is 128;
// for 0x7F 0x01 the sum is 128, giving 0 + 1 = 1.
TEST(WireFormat, ChecksumStaysBetweenOneAnd128) {
  struct Case {
    std::string bytes;
    int checksum;
  } cases[] = {
      {"", 1},
      {Hex("7F"), 128},     // 127 -> 128: the largest value
      {Hex("80"), 1},       // 128 wraps to 1
      {Hex("FE FE"), 125},  // 508 % 128 = 124
      {Hex("7F 01"), 1},
      {std::string(200, char(0xFE)), (200 * 254) % 128 + 1},
  };
  // The 200-byte case sums to 50800, far past one byte, and 50800 % 128 + 1 = 113.
  for (const Case& c : cases) EXPECT_EQ(Checksum(c.bytes), c.checksum) << ToHex(c.bytes);
}

// kMaxFrameData is the most data a frame accepts; one byte more makes BuildDataFrame throw
// std::length_error.
TEST(WireFormat, RefusesDataThatDoesNotFitTheLengthByte) {
  EXPECT_NO_THROW(BuildDataFrame(1, 5, 1, 1, std::string(kMaxFrameData, 'x')));
  EXPECT_THROW(BuildDataFrame(1, 5, 1, 1, std::string(kMaxFrameData + 1, 'x')), std::length_error);
}

TEST(WireFormat, ParsesWhatItBuilds) {
  // A frame without a code parses as kShort, with code set to kShortFrameCode.
  const ParsedFrame poll = ParseFrame(201, BuildShortFrame(201));
  EXPECT_TRUE(poll.ok);
  EXPECT_EQ(poll.kind, FrameKind::kShort);
  EXPECT_EQ(poll.code, kShortFrameCode);

  // A frame with a code parses as kControl, and its payload is what follows the code complement,
  // here only the 0xFF end byte.
  const ParsedFrame control = ParseFrame(201, BuildShortFrame(201, 26));
  EXPECT_TRUE(control.ok);
  EXPECT_EQ(control.kind, FrameKind::kControl);
  EXPECT_EQ(control.code, 26);
  EXPECT_EQ(control.payload, Hex("FF"));

  // Spaces inside the data come back unchanged, and PacketCount and PacketNumber read back the
  // count and number bytes.
  const ParsedFrame data = ParseFrame(201, BuildDataFrame(201, 18, 3, 2, "0101   02001"));
  EXPECT_TRUE(data.ok);
  EXPECT_EQ(data.kind, FrameKind::kData);
  EXPECT_EQ(data.code, 18);
  EXPECT_EQ(data.PacketCount(), 3);
  EXPECT_EQ(data.PacketNumber(), 2);
  EXPECT_EQ(data.Data(), "0101   02001");
}

// Each case breaks a single rule, so a check the parser drops lets its case through: the address
// must be handset 201 with a true complement, the code 1 to 200 with its complement, the length
// must match count, number and data exactly and leave room for both, the checksum must match, and
// the end byte must come last with nothing after it.
TEST(WireFormat, RefusesDamagedFrames) {
  struct Case {
    const char* what;
    const char* hex;
  } cases[] = {
      {"empty", ""},
      {"no start byte", "01 C9 36 FF"},
      {"another handset", "00 CA 35 FF"},
      {"wrong address complement", "00 C9 37 FF"},
      {"code 0", "00 C9 36 00 FF FF"},
      {"code above 200", "00 C9 36 C9 36 FF"},
      {"wrong code complement", "00 C9 36 05 FB FF"},
      {"control frame cut short", "00 C9 36 05"},
      {"no end byte", "00 C9 36 05 FA 04 01 01 41 42 06 FE"},
      {"bad checksum", "00 C9 36 05 FA 04 01 01 41 42 07 FF"},
      {"length too long", "00 C9 36 05 FA 05 01 01 41 42 06 FF"},
      {"length too short", "00 C9 36 05 FA 03 01 01 41 42 06 FF"},
      {"no packet bytes", "00 C9 36 05 FA 01 01 02 FF"},
      {"bytes after a control frame", "00 C9 36 05 FA FF 41 FF"},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseFrame(201, Hex(c.hex)).ok) << c.what;
}

// FrameLogLine prints the bytes as hex without spaces, then a space and the label; FrameAddress
// returns false when the address complement is wrong.
TEST(WireFormat, FrameLogLineIsHexAndLabel) {
  EXPECT_EQ(FrameLogLine(Hex("00 C9 36 FF"), "TxCom1"), "00C936FF TxCom1");
  std::uint8_t handset = 0;
  EXPECT_TRUE(FrameAddress(Hex("00 C9 36 FF"), &handset));
  EXPECT_EQ(handset, 201);
  EXPECT_FALSE(FrameAddress(Hex("00 C9 37 FF"), &handset));
}

}  // namespace
}  // namespace orvanta::radiohub::link
