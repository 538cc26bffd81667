#pragma once
// Starts shoplink_store_writer on a program folder and waits until it has written for a while.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "e2e/child_process.h"

namespace orvanta::shoplink::testing {

// `firstRound` numbers the writer's orders and backup hours, so that writers started one after
// the other on a folder do not write the same ones.
inline std::unique_ptr<e2e::ChildProcess> StartWriter(const std::filesystem::path& folder,
                                                      const std::string& mode,
                                                      long firstRound = 0) {
  e2e::ChildOptions options;
  options.argv = {SHOPLINK_STORE_WRITER, folder.string(), mode, std::to_string(firstRound)};
  options.output = folder / ("writer-" + mode + "-" + std::to_string(firstRound) + ".out");
  options.deathSignal = SIGKILL;
  auto writer = std::make_unique<e2e::ChildProcess>(options);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (writer->Output().find("ready") == std::string::npos) {
    if (!writer->Running() || std::chrono::steady_clock::now() > giveUp) {
      ADD_FAILURE() << "the writer did not start: " << writer->Output();
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return writer;
}

}  // namespace orvanta::shoplink::testing
