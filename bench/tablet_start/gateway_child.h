#pragma once
// The real waiterhub, headless, without a front desk, on a program folder; its resident memory
// read from /proc while it runs.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace orvanta::bench {

class GatewayChild {
 public:
  // Starts `program` with --home `home` --headless and waits until it accepts on `port`.
  GatewayChild(const std::filesystem::path& program, const std::filesystem::path& home, int port);
  ~GatewayChild();
  GatewayChild(const GatewayChild&) = delete;
  GatewayChild& operator=(const GatewayChild&) = delete;

  double RssMb() const;   // VmRSS now
  double PeakMb() const;  // VmHWM: the most it ever held

 private:
  pid_t pid_ = -1;
};

// The highest VmRSS of a process seen while it runs, sampled every millisecond.
class RssSampler {
 public:
  explicit RssSampler(const GatewayChild& child);
  ~RssSampler();
  double HighestMb() const { return highest_.load(); }

 private:
  const GatewayChild& child_;
  std::atomic<bool> stop_{false};
  std::atomic<double> highest_{0};
  std::thread thread_;
};

// A free TCP port that is also free for UDP.
int FreePort();

}  // namespace orvanta::bench
