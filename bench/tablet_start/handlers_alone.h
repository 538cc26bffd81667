#pragma once
// The same first start with the request handler called in this process: no sockets, no worker
// thread, no daily log. What the command handlers themselves cost.
#include <filesystem>

namespace orvanta::bench {

struct HandlerTimes {
  double seconds = 0;
  std::size_t requests = 0;
  std::size_t bytes = 0;
};

HandlerTimes FirstStartInProcess(const std::filesystem::path& home, const char* dev);

// One download of `name` (type mpg) in this process. Seconds.
double MediaInProcess(const std::filesystem::path& home, const char* name);

}  // namespace orvanta::bench
