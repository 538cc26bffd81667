/*
 * Runs the TCP listener. Start binds and spawns an accept thread, which polls every 200 ms so it
 * notices stopping_, and gives each accepted connection its own thread running a ClientSession.
 * Reap joins finished client threads and closes their sockets; the accept loop calls it as it
 * goes. Stop sets stopping_, joins the accept thread, then reaps every client after shutting its
 * socket down. clientsMutex_ guards the client list, and the atomic stopping_ is shared with every
 * session.
 */
#include "sim_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dbserver_sim {

SimServer::SimServer(const ServerOptions& options, SqlEngine& engine, LogLine log)
    : options_(options), engine_(engine), log_(std::move(log)) {}

SimServer::~SimServer() { Stop(); }

int SimServer::Start() {
  const std::string where = options_.host + ":" + std::to_string(options_.port);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port goes into network byte order; 0 lets the kernel choose.
  address.sin_port = htons(static_cast<std::uint16_t>(options_.port));
  if (inet_pton(AF_INET, options_.host.c_str(), &address.sin_addr) != 1) {
    throw std::runtime_error("cannot listen on " + where + ": not an IPv4 address");
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0)
    throw std::runtime_error("cannot open a socket: " + std::string(std::strerror(errno)));
  const int yes = 1;
  // SO_REUSEADDR lets a restart bind the port while old connections still sit in TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 16) != 0) {
    const std::string reason = std::strerror(errno);
    close(listenFd_);
    listenFd_ = -1;
    throw std::runtime_error("cannot listen on " + where + ": " + reason);
  }
  socklen_t length = sizeof address;
  // Reads back the bound address, so --port 0 returns the port the kernel chose.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return ntohs(address.sin_port);
}

void SimServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // On timeout or a poll error, finished clients are reaped and stopping_ is checked again.
    if (poll(&p, 1, 200) <= 0) {
      Reap(false);
      continue;
    }
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Reap(false);
    const std::lock_guard<std::mutex> lock(clientsMutex_);
    // The count is taken after Reap, so finished sessions have already freed their slots.
    if (clients_.size() >= options_.maxConnections) {
      if (options_.verbose)
        log_("a connection refused: " + std::to_string(clients_.size()) + " are open");
      close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    Client* c = client.get();
    c->fd = fd;
    const int spid = nextSpid_++;
    // Session ids run from 51 to 32000, then wrap back to 51.
    if (nextSpid_ > 32000) nextSpid_ = 51;
    c->thread = std::thread([this, c, spid] {
      ClientSession(c->fd, spid, options_, engine_, stopping_, log_).Serve();
      // The thread only marks itself done; Reap joins it and closes the socket.
      c->done = true;
    });
    clients_.push_back(std::move(client));
  }
}

void SimServer::Reap(bool all) {
  const std::lock_guard<std::mutex> lock(clientsMutex_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& c = **it;
    // shutdown wakes a session blocked on its socket, so its thread returns and the join below can
    // finish.
    if (all) shutdown(c.fd, SHUT_RDWR);
    if (all || c.done) {
      c.thread.join();
      close(c.fd);
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
}

void SimServer::Stop() {
  // listenFd_ is -1 after a first Stop or a failed Start, so the destructor's call then does
  // nothing.
  if (listenFd_ < 0) return;
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  Reap(true);
  close(listenFd_);
  listenFd_ = -1;
}

}  // namespace dbserver_sim
