#pragma once
// How dbserver-sim runs: where it listens, whom it lets in, which faults it plays.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sql_engine.h"

namespace dbserver_sim {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 1433;  // 0: any free port
  std::vector<std::string> databases;
  std::optional<std::filesystem::path> dataFolder;
  // The login the front desk's programs use, unless told otherwise.
  std::string user = "trnlux";
  std::string password = "qv_mirt";
  // Faults on request.
  bool refuseLogin = false;
  BackupFaults failBackup;
  int slowMs = 0;                // each answer to a batch or RPC waits this long
  std::optional<int> dropAfter;  // a connection is dropped at its request number N + 1
  std::size_t maxConnections = 16;
  bool verbose = true;
};

// The command line; throws std::invalid_argument with the message to show (exit code 2).
// `--help` sets `help`, `--version` sets `version`.
struct CommandLine {
  ServerOptions options;
  bool help = false;
  bool version = false;
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace dbserver_sim
