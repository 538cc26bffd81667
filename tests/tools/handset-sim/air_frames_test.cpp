/*
 * Checks the air-frame codec against fixed byte strings: the three builders, ReadFrame on each
 * frame kind and on misshapen input, and FrameCutter pulling whole frames out of a byte stream
 * with junk around them.
 */
#include "air_frames.h"

#include <gtest/gtest.h>

#include "radiohub/support/hex_bytes.h"

namespace orvanta::handsetsim {
namespace {

using testing::Hex;
using testing::ToHex;

TEST(AirFrames, EncodesFromTheByteTables) {
  EXPECT_EQ(ToHex(EmptyFrame(202)), "00 CA 35 FF");
  // The address and code bytes are each followed by their complement: 0xCA + 0x35 and 0x01 + 0xFE
  // both give 0xFF.
  EXPECT_EQ(ToHex(ControlFrame(202, 1)), "00 CA 35 01 FE FF");
  // Code 29, 1 packet of 1, data "001": sum 1 + 1 + 0x30 + 0x30 + 0x31 = 0x93 -> 0x13 + 1.
  EXPECT_EQ(ToHex(DataFrame(202, 29, 1, 1, "001")), "00 CA 35 1D E2 05 01 01 30 30 31 14 FF");
  // A sum of exactly 127 gives the largest check byte, 128.
  EXPECT_EQ(ToHex(DataFrame(1, 5, 1, 1, "\x7D")), "00 01 FE 05 FA 03 01 01 7D 80 FF");
}

TEST(AirFrames, ReadsEveryKind) {
  auto empty = ReadFrame(Hex("00 C9 36 FF"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->kind, AirFrame::Kind::kEmpty);
  EXPECT_EQ(empty->handset, 201);
  auto control = ReadFrame(Hex("00 C9 36 03 FC FF"));
  ASSERT_TRUE(control);
  EXPECT_EQ(control->kind, AirFrame::Kind::kControl);
  EXPECT_EQ(control->code, 3);
  auto data = ReadFrame(Hex("00 CA 35 1D E2 05 01 01 30 30 31 14 FF"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->kind, AirFrame::Kind::kData);
  EXPECT_EQ(data->data, "001");
  EXPECT_TRUE(data->sumOk);
  // A wrong check byte still yields a frame, with sumOk false, rather than a refusal.
  auto badSum = ReadFrame(Hex("00 CA 35 1D E2 05 01 01 30 30 31 15 FF"));
  ASSERT_TRUE(badSum);
  EXPECT_FALSE(badSum->sumOk);
}

TEST(AirFrames, RefusesMisshapenFrames) {
  for (const char* hex :
       {"00 C9 37 FF", "00 C9 36 03 FD FF", "00 CA 35 1D E2 06 01 01 30 30 31 14 FF",
        "00 CA 35 1D E2 01 01 14 FF", "00 C9 36 03", "00 C9 36 03 FC FF FF"}) {
    EXPECT_FALSE(ReadFrame(Hex(hex))) << hex;
  }
}

TEST(AirFrames, CutterFindsFramesInAStream) {
  FrameCutter cutter;
  std::vector<std::string> frames;
  // The stray 33 FF is skipped, the half frame 00 C9 is dropped when a new 00 starts 202's frame,
  // and the 44 between frames is skipped.
  for (char c : Hex("33 FF 00 C9 00 CA 35 FF 44 00 C9 36 01 FE FF")) {
    if (auto f = cutter.Push(c)) frames.push_back(ToHex(*f));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"00 CA 35 FF", "00 C9 36 01 FE FF"}));
}

}  // namespace
}  // namespace orvanta::handsetsim
