#include "exchange/answer_signal.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvanta::exchange {
namespace {

using namespace std::chrono_literals;

TEST(AnswerSignal, AnAnswerThatCameBeforeTheWaitIsNotMissed) {
  AnswerSignal signal;
  signal.Set();
  EXPECT_TRUE(signal.WaitFor(0ms));
  EXPECT_TRUE(signal.WaitFor(60s));  // set stays set until cleared
  signal.Clear();
  EXPECT_FALSE(signal.IsSet());
  EXPECT_FALSE(signal.WaitFor(20ms));
}

TEST(AnswerSignal, ASetFromAnotherThreadWakesTheWaiter) {
  AnswerSignal signal;
  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    signal.Set();
  });
  EXPECT_TRUE(signal.WaitFor(60s));
  setter.join();
}

}  // namespace
}  // namespace orvanta::exchange

namespace orvanta::exchange {
namespace {

TEST(AnswerSignal, AReleaseOutlastsALaterClear) {
  // Shutting down releases the worker; an exchange that starts just after (and clears the flag)
  // must not wait out its bound.
  AnswerSignal signal;
  signal.ReleaseForever();
  signal.Clear();
  EXPECT_TRUE(signal.WaitFor(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace orvanta::exchange
