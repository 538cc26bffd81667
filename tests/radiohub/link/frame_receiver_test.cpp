#include "radiohub/link/frame_receiver.h"

#include <gtest/gtest.h>

#include "radiohub/support/hex_bytes.h"

namespace orvanta::radiohub::link {
namespace {

using testing::Hex;
using testing::ToHex;

// Feeds the bytes; returns the frames completed, in hex, and the overflow count.
struct Fed {
  std::vector<std::string> frames;
  int overflows = 0;
};
Fed FeedAll(FrameReceiver& receiver, std::string_view bytes) {
  Fed fed;
  for (char b : bytes) {
    switch (receiver.Feed(b)) {
      case FrameReceiver::Step::kComplete:
        fed.frames.push_back(ToHex(receiver.Frame()));
        receiver.Clear();
        break;
      case FrameReceiver::Step::kOverflow:
        ++fed.overflows;
        break;
      case FrameReceiver::Step::kPending:
        break;
    }
  }
  return fed;
}

TEST(FrameReceiver, DropsBytesBeforeTheStartAndRestartsOnZero) {
  FrameReceiver receiver;
  // Noise, then a frame interrupted by a new start, then a whole frame.
  const Fed fed = FeedAll(receiver, Hex("41 FF 42 00 C9 36 05 00 C9 36 FF 7E"));
  ASSERT_EQ(fed.frames.size(), 1u);
  EXPECT_EQ(fed.frames[0], "00 C9 36 FF");
  EXPECT_EQ(fed.overflows, 0);
  EXPECT_TRUE(receiver.Empty());  // the trailing 7E came after the end, with no start
}

TEST(FrameReceiver, OverflowsPastTwoHundredBytes) {
  FrameReceiver receiver;
  std::string bytes = Hex("00") + std::string(200, 'x');
  Fed fed = FeedAll(receiver, bytes);
  EXPECT_EQ(fed.overflows, 0);  // 201 bytes held
  fed = FeedAll(receiver, "y");
  EXPECT_EQ(fed.overflows, 1);
  // A new start byte recovers.
  fed = FeedAll(receiver, Hex("00 C9 36 FF"));
  EXPECT_EQ(fed.frames.size(), 1u);
}

TEST(FrameReceiver, EndByteClosesAFrameOfMaximalLength) {
  FrameReceiver receiver;
  const Fed fed = FeedAll(receiver, Hex("00") + std::string(199, 'x') + Hex("FF"));
  ASSERT_EQ(fed.frames.size(), 1u);
  EXPECT_EQ(fed.overflows, 0);
}

}  // namespace
}  // namespace orvanta::radiohub::link
