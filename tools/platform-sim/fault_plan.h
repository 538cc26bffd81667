#pragma once
// Faults a test or a person asks a simulated service for: the next n requests, or each request
// with a probability, answer "fail" (HTTP 500), "slow" (after a delay), "garbage" (not JSON) or
// "empty". Shared by the platform and the payment relay, each with a plan of its own.
#include <mutex>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
struct Response;
}

namespace platform_sim {

struct Fault {
  std::string mode;  // empty: none
  int delayMs = 0;
};

class FaultPlan {
 public:
  // The next `count` requests fail this way.
  void Set(const std::string& mode, int count, int delayMs);
  // From now on each request fails this way with probability `rate` (drawn from a fixed seed,
  // so runs repeat); a rate of 0 ends it.
  void SetRate(const std::string& mode, double rate, int delayMs);
  // {"mode", "count", "ms"} or {"mode", "rate", "ms"}; throws on a document that is not JSON.
  void SetFromJson(const std::string& body);
  // The fault of the request arriving now.
  Fault Next();

 private:
  std::mutex mutex_;
  std::string mode_;
  int count_ = 0;
  int delayMs_ = 0;
  std::string rateMode_;
  double rate_ = 0;
  std::mt19937 draws_{20261213};
};

// Plays the fault on the response; true when the request is answered by it (slow is not: it
// only waits).
bool PlayFault(const Fault& fault, httplib::Response& res);

}  // namespace platform_sim
