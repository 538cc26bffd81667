#pragma once
// Polling for end-to-end tests, which watch other processes through files, sockets and output.
#include <chrono>
#include <functional>

namespace orvanta::e2e {

// Polls `condition` every 50 ms; true as soon as it holds, false after `bound`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

}  // namespace orvanta::e2e
