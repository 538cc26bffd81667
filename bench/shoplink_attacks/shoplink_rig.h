#pragma once
// One shoplink under attack from its platform: a fresh copy of the demo restaurant in a temporary
// folder, platform-sim as the online platform (on the port the caller names, or a free one),
// frontdesk-sim as the front desk, the real shoplink headless with a short polling tick. It reads
// what an attack did: shoplink's resident memory, the bytes of its log, the platform's records,
// how many times the platform was asked for its order list, what the front desk was sent and
// answered, and how long a WM_CLOSE takes.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/child_process.h"

namespace orvanta::bench {

struct RigOptions {
  std::filesystem::path bin;   // shoplink, platform-sim, frontdesk-sim
  std::filesystem::path demo;  // the demo restaurant
  int platformPort = 0;        // 0: a free one
  int tickMs = 1000;
  bool keep = false;  // leave the folder (logs, outputs) for a look afterwards
  // frontdesk-sim shows each command file and its answer, not one line per command.
  bool deskTranscript = false;
};

class ShoplinkRig {
 public:
  explicit ShoplinkRig(const RigOptions& options);
  ~ShoplinkRig();
  ShoplinkRig(const ShoplinkRig&) = delete;
  ShoplinkRig& operator=(const ShoplinkRig&) = delete;

  // Starts shoplink (the platform and the front desk run from the constructor on).
  void StartShoplink();
  bool Alive();
  double RssMb() const;      // VmRSS
  double PeakRssMb() const;  // VmHWM
  // Bytes of shoplink's log files (log/TAVO*.log).
  std::uintmax_t LogBytes() const;
  std::string LogText() const;  // UTF-8
  // frontdesk-sim's output so far (UTF-8): with `deskTranscript`, every command file and answer.
  std::string DeskOutput() const;
  // WM_CLOSE over the bus; how long shoplink took to end, or nothing when it did not end within
  // `bound` (it is killed then).
  std::optional<std::chrono::milliseconds> Close(std::chrono::milliseconds bound);

  // platform-sim's admin paths.
  bool AddOrders(const nlohmann::json& orders);
  bool AddPayments(const nlohmann::json& payments);
  // The body answers every later request of the API word; empty gives it back to the book.
  bool SetAnswer(const std::string& word, const std::string& body);
  nlohmann::json Records();
  // How many requests of the API word platform-sim has served so far.
  int Served(const std::string& word) const;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::string Curl(const std::vector<std::string>& extra, const std::string& path);

  RigOptions options_;
  std::filesystem::path root_, home_, bus_;
  int port_ = 0;
  std::unique_ptr<e2e::ChildProcess> platform_, desk_, shoplink_;
};

// An order of the demo restaurant (one dish at table A03) and a paid request for table 0101.
nlohmann::json DemoOrder(const std::string& id);
nlohmann::json PaidRequest(const std::string& id);

}  // namespace orvanta::bench
