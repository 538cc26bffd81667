#pragma once
// The attacks on the gateway, each played against a running gateway for a given time while
// the well-behaved device keeps asking. Each returns what it did and saw, in lines to print.
#include <chrono>
#include <string>
#include <vector>

#include "gateway_process.h"
#include "probe.h"

namespace orvanta::bench {

struct AttackFigures {
  std::vector<std::string> lines;  // what the attack did and what came back
};

struct Attack {
  const char* name;
  const char* summary;
  bool withWatchdog;  // the gateway is started with a watchdog handle (it may close itself)
  AttackFigures (*run)(GatewayProcess& gateway, WellBehavedDevice& device,
                       std::chrono::seconds duration);
};

const std::vector<Attack>& Attacks();

}  // namespace orvanta::bench
