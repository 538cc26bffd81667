/*
 * Keeps one fault plan per service under a mutex and turns a chosen fault into an HTTP response.
 * Next spends the countdown set by Set before it draws against the rate set by SetRate.
 */
#include "fault_plan.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform_sim {

namespace {
constexpr int kMaxDelayMs = 600'000;
}

void FaultPlan::Set(const std::string& mode, int count, int delayMs) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  count_ = count;
  // Both setters share this delay, so the last call sets it for either kind. Example: -5 gives no
  // wait, and 900000 is cut to 600000 ms.
  delayMs_ = std::clamp(delayMs, 0, kMaxDelayMs);
}

void FaultPlan::SetRate(const std::string& mode, double rate, int delayMs) {
  std::lock_guard lock(mutex_);
  rateMode_ = mode;
  rate_ = std::clamp(rate, 0.0, 1.0);
  delayMs_ = std::clamp(delayMs, 0, kMaxDelayMs);
}

void FaultPlan::SetFromJson(const std::string& body) {
  const nlohmann::json doc = nlohmann::json::parse(body);
  if (doc.contains("rate")) {
    SetRate(doc.value("mode", ""), doc.value("rate", 0.0), doc.value("ms", 0));
  } else {
    // Without "rate", a missing count means one request.
    Set(doc.value("mode", ""), doc.value("count", 1), doc.value("ms", 0));
  }
}

Fault FaultPlan::Next() {
  std::lock_guard lock(mutex_);
  if (count_ > 0) {
    --count_;
    return {mode_, delayMs_};
  }
  // With count 2 and rate 0.5, the next two requests take mode_ for certain. Only later requests
  // use a draw, and no draw is spent while the rate is 0.
  if (rate_ > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(draws_) < rate_) {
    return {rateMode_, delayMs_};
  }
  return {};
}

bool PlayFault(const Fault& fault, httplib::Response& res) {
  if (fault.mode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
  if (fault.mode == "fail") {
    res.status = 500;
    res.set_content("busy", "text/plain");
    return true;
  }
  if (fault.mode == "garbage") {
    res.set_content("<html>\x01\xff not json", "text/html");
    return true;
  }
  if (fault.mode == "empty") {
    res.set_content("", "application/json");
    return true;
  }
  return false;
}

}  // namespace platform_sim
