// dbserver-sim: the front desk's SQL Server on one machine, for backupkeeper and its tests.
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

#include "database_store.h"
#include "server_options.h"
#include "sim_server.h"
#include "sql_engine.h"

namespace {

// The signal handler sets this and main's loop polls it every 100 ms. A volatile sig_atomic_t is
// what a handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

}  // namespace

// Exit codes: 2 for a bad command line (printed with the usage), 1 when the store or the server
// fails, 0 otherwise.
int main(int argc, char** argv) {
  using namespace dbserver_sim;
  CommandLine line;
  try {
    line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "dbserver-sim: " << e.what() << "\n" << kUsage;
    return 2;
  }
  if (line.help) {
    std::cout << kUsage;
    return 0;
  }
  if (line.version) {
    std::cout << "dbserver-sim 0.1.0\n";
    return 0;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // With SIGPIPE ignored, a write to a closed client socket returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const ServerOptions& options = line.options;
    DatabaseStore store(options.databases, options.dataFolder, orvanta::platform::LocalNow);
    SqlEngine engine(store, options.failBackup);
    // Shared by the log lambda and the "listening on" line, so lines from client threads never
    // interleave.
    std::mutex logMutex;
    auto log = [&logMutex](const std::string& text) {
      const std::lock_guard<std::mutex> lock(logMutex);
      std::cout << "dbserver-sim: " << text << std::endl;
    };
    SimServer server(options, engine, log);
    const int port = server.Start();
    {
      const std::lock_guard<std::mutex> lock(logMutex);
      // Printed only after Start returns, so the port shown is the one actually bound, also for
      // --port 0.
      std::cout << "listening on " << port << std::endl;
    }
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stop joins every session before "stopped" is logged. Because server is declared after engine
    // and store, it would also be destroyed before them.
    server.Stop();
    log("stopped");
  } catch (const std::exception& e) {
    std::cerr << "dbserver-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
