#pragma once
// dbserver-sim started by a test on a free loopback port (it prints "listening on PORT").
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace dbserver_sim::testing {

class SimProcess {
 public:
  // Starts build/bin/dbserver-sim --port 0 with `args`; throws when it does not listen within
  // ten seconds.
  SimProcess(const std::vector<std::string>& args, const std::filesystem::path& output);

  int Port() const { return port_; }
  orvanta::e2e::ChildProcess& Child() { return *child_; }

 private:
  std::unique_ptr<orvanta::e2e::ChildProcess> child_;
  int port_ = 0;
};

// Points FreeTDS at an empty configuration, so the machine's freetds.conf changes nothing.
void IsolateFreeTds();

}  // namespace dbserver_sim::testing
