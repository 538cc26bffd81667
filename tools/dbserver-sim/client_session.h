#pragma once
// One client's conversation: PRELOGIN, LOGIN7 (checked against the configured login), then SQL
// batches and RPCs answered from the engine until the client leaves, a limit is passed, a fault
// drops it or the server stops.
#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "server_options.h"
#include "sql_engine.h"
#include "tds_wire.h"

namespace dbserver_sim {

class TokenWriter;

// A line for the console; each line is whole.
using LogLine = std::function<void(const std::string&)>;

class ClientSession {
 public:
  ClientSession(int fd, int spid, const ServerOptions& options, SqlEngine& engine,
                const std::atomic<bool>& stopping, LogLine log);
  // Runs the conversation to its end (the caller closes the socket).
  void Serve();

 private:
  struct Prepared {
    std::string sql;
    std::vector<std::string> names;
  };

  bool Login();
  bool Answer(const TdsMessage& request);
  bool Batch(const std::string& payload);
  bool Rpc(const std::string& payload);
  // The results as tokens; DONEINPROC inside a procedure, DONE otherwise.
  void WriteResults(TokenWriter& out, const std::vector<StatementResult>& results, bool inProc);
  bool SendTokens(TokenWriter& out);
  void Wait();
  void Log(const std::string& what);

  int spid_;
  const ServerOptions& options_;
  SqlEngine& engine_;
  const std::atomic<bool>& stopping_;
  LogLine log_;
  TdsWire wire_;
  std::uint32_t tdsVersion_ = 0;
  std::string user_;
  SessionState state_;
  std::map<int, Prepared> prepared_;
  int nextHandle_ = 1;
  int requests_ = 0;
};

}  // namespace dbserver_sim
