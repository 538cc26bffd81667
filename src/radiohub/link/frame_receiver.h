#pragma once
// Reception of one frame from the bytes of a port: 0x00 starts a frame (also in the middle of
// one, which is then dropped), bytes before any start are dropped, 0xFF ends the frame. A frame
// that grows past 200 bytes without its end is an overflow.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::radiohub::link {

inline constexpr std::size_t kMaxReceivedFrame = 200;

class FrameReceiver {
 public:
  enum class Step { kPending, kComplete, kOverflow };

  Step Feed(char byte);
  // The frame received so far; after kComplete, the whole frame.
  std::string_view Frame() const { return buffer_; }
  bool Empty() const { return buffer_.empty(); }
  void Clear() { buffer_.clear(); }

 private:
  std::string buffer_;
};

}  // namespace orvanta::radiohub::link
