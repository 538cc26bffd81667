#pragma once
// The listening socket and one thread per client connection, at most a bounded number at once
// (a client past the limit is closed at once). Stop ends every conversation and joins the
// threads.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "client_session.h"
#include "server_options.h"
#include "sql_engine.h"

namespace dbserver_sim {

class SimServer {
 public:
  SimServer(const ServerOptions& options, SqlEngine& engine, LogLine log);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Binds and listens (port 0: any free port) and starts accepting; returns the port. Throws
  // std::runtime_error when it cannot listen.
  int Start();
  void Stop();

 private:
  struct Client {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Reap(bool all);

  const ServerOptions& options_;
  SqlEngine& engine_;
  LogLine log_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex clientsMutex_;
  std::list<std::unique_ptr<Client>> clients_;
  int nextSpid_ = 51;
};

}  // namespace dbserver_sim
