/*
 * Builds one frame across repeated Feed calls, restarting buffer_ at every start byte and
 * reporting completion at the end byte.
 */
#include "radiohub/link/frame_receiver.h"

#include "radiohub/link/wire_format.h"

namespace orvanta::radiohub::link {

FrameReceiver::Step FrameReceiver::Feed(char byte) {
  if (static_cast<unsigned char>(byte) == kFrameStart) {
    buffer_.assign(1, byte);
    return Step::kPending;
  }
  // The size check runs before the push, so a frame can reach 201 bytes; each later byte reports
  // kOverflow until a start byte or Clear empties the buffer.
  if (buffer_.size() > kMaxReceivedFrame) return Step::kOverflow;
  if (buffer_.empty()) return Step::kPending;
  buffer_.push_back(byte);
  return static_cast<unsigned char>(byte) == kFrameEnd ? Step::kComplete : Step::kPending;
}

}  // namespace orvanta::radiohub::link
