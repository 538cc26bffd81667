#pragma once
// A restaurant running for the load driver: a fresh copy of the demo restaurant in a temporary
// folder on free ports with its own message bus, the load's devices in its registry, and
// frontdesk-sim as the front desk starting the real waiterhub and keeping its consumption book.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::bench {

class RestaurantRun {
 public:
  // `devices` are registered (numbers from 200) before the gateway starts.
  RestaurantRun(const std::filesystem::path& bin, const std::filesystem::path& demo,
                const std::vector<std::string>& devices);
  ~RestaurantRun();
  RestaurantRun(const RestaurantRun&) = delete;
  RestaurantRun& operator=(const RestaurantRun&) = delete;

  int Port() const { return port_; }
  const std::filesystem::path& Home() const { return home_; }
  double GatewayRssMb() const;

  // SIGINT to frontdesk-sim, which closes the gateway and writes its book. True when both ended.
  bool Stop();
  // frontdesk-sim's consumption book, as written when it stopped (UTF-8 lines).
  std::string BookText() const;

 private:
  std::filesystem::path home_;
  std::filesystem::path output_;
  int port_ = 0;
  pid_t frontDesk_ = -1;
  pid_t gateway_ = -1;
  bool stopped_ = false;
};

}  // namespace orvanta::bench
