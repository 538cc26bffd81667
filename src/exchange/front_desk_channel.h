#pragma once
// How an exchange reaches the front desk: message 1280 (wParam 0, lParam 1) posted to its window
// says a T-file is ready; its message 1280 back sets the answer signal.
#include <chrono>
#include <cstdint>
#include <functional>

#include "exchange/answer_signal.h"
#include "platform/message_bus.h"

namespace orvanta::exchange {

// Posts a message to a window handle; false when nothing received it. The shell passes
// [](std::int64_t h, const platform::BusMessage& m) { return platform::PostBusMessage(h, m); }.
using MessagePoster = std::function<bool(std::int64_t handle, const platform::BusMessage&)>;

struct WaitOutcome {
  bool answered = false;  // the answer message came (else the bound ran out)
  std::chrono::milliseconds elapsed{0};
};

class FrontDeskChannel {
 public:
  // `frontDeskHandle` 0 means no front-desk window is known.
  FrontDeskChannel(std::int64_t frontDeskHandle, MessagePoster poster, AnswerSignal& signal);

  std::int64_t FrontDeskHandle() const { return frontDeskHandle_; }
  AnswerSignal& Signal() { return signal_; }

  // Clears the answer flag, then posts 1280 (0, 1). False when no window is known or the post
  // found no receiver; the wait then simply runs to its bound.
  bool AnnounceCommand();

  // Waits until the answer flag is set or `bound` has passed.
  WaitOutcome AwaitAnswer(std::chrono::milliseconds bound);

 private:
  std::int64_t frontDeskHandle_;
  MessagePoster poster_;
  AnswerSignal& signal_;
};

}  // namespace orvanta::exchange
