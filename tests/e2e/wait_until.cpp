/*
 * Polls a condition against a steady-clock deadline; the condition is always evaluated at least
 * once, so a zero bound still returns its first result.
 */
#include "wait_until.h"

#include <thread>

namespace orvanta::e2e {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace orvanta::e2e
