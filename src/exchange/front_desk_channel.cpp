/*
 * Posts the command announcement to the front-desk window and waits on the shared answer signal,
 * timing the wait.
 */
#include "exchange/front_desk_channel.h"

namespace orvanta::exchange {

FrontDeskChannel::FrontDeskChannel(std::int64_t frontDeskHandle, MessagePoster poster,
                                   AnswerSignal& signal)
    : frontDeskHandle_(frontDeskHandle), poster_(std::move(poster)), signal_(signal) {}

bool FrontDeskChannel::AnnounceCommand() {
  // Cleared before the post, and even when no post is made, so a flag left by an earlier answer
  // cannot end this wait at once.
  signal_.Clear();
  if (frontDeskHandle_ <= 0 || !poster_) return false;
  return poster_(frontDeskHandle_, platform::BusMessage{platform::kMsgExchange, 0, 1});
}

WaitOutcome FrontDeskChannel::AwaitAnswer(std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  WaitOutcome outcome;
  // The elapsed time is measured either way: the relay logs it and reports it in its result.
  outcome.answered = signal_.WaitFor(bound);
  outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return outcome;
}

}  // namespace orvanta::exchange
