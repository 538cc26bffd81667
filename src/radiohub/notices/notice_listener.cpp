/*
 * Serves notice connections on a background thread. Start binds and listens, then starts Run. Run
 * polls an eventfd, the listening socket and every client socket. Each received chunk goes to the
 * client's NoticeSession. Notices pass a per-address NoticeQuota, go to onNotice_, and their
 * status lines are limited by a LineBudget. Stop sets stop_, writes the eventfd to wake the poll,
 * joins the thread and only then closes both descriptors.
 */
#include "radiohub/notices/notice_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "radiohub/notices/line_budget.h"
#include "radiohub/notices/notice_quota.h"
#include "text/utf8.h"

namespace orvanta::radiohub::notices {
namespace {

using Clock = std::chrono::steady_clock;

// Each client is held by unique_ptr, so erasing one from the vector leaves the others' sessions
// where they are.
struct Client {
  int fd = -1;
  std::uint32_t address = 0;  // IPv4, network order
  NoticeSession session;
  Clock::time_point lastLine;  // the last notice taken, or the connection's start
};

std::string AddressText(std::uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Writes the whole reply or reports that the peer does not take it.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and with MSG_DONTWAIT a full send
    // buffer ends the loop as a refusal instead of blocking the thread.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(std::size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// At most this many bytes of a sender or text go into a log line.
std::string Cut(const std::string& s) {
  // Longer texts are cut to the size text::Utf8CutSize gives for 80 bytes and marked with "...".
  if (s.size() <= 80) return s;
  return s.substr(0, text::Utf8CutSize(s, 80)) + "...";
}

}  // namespace

NoticeListener::NoticeListener(std::function<void(const Notice&)> onNotice,
                               std::function<void(const std::string&)> status)
    : onNotice_(std::move(onNotice)), status_(std::move(status)) {}

NoticeListener::~NoticeListener() { Stop(); }

// getsockname reads back the bound port, so port_ holds the kernel's choice when `port` is 0.
platform::Loaded<> NoticeListener::Start(std::uint16_t port, bool loopbackOnly) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0)
    return platform::Loaded<>::Failed(std::string("socket: ") + std::strerror(errno));
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  socklen_t length = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::string reason = "port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return platform::Loaded<>::Failed(std::move(reason));
  }
  port_ = ntohs(address.sin_port);
  // The eventfd lets Stop end a poll that would otherwise wait with no timeout.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  stop_ = false;
  // The thread starts only after both descriptors and stop_ are set, since Run reads them without
  // locking.
  thread_ = std::thread([this] { Run(); });
  return platform::Loaded<>::Ok();
}

void NoticeListener::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    const std::uint64_t one = 1;
    // Joining before the closes below keeps the thread from polling descriptors that are already
    // closed.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

void NoticeListener::Run() {
  std::vector<std::unique_ptr<Client>> clients;
  NoticeQuota quota;
  LineBudget lines("notice lines");
  // Only the status lines are limited; onNotice_ still gets every notice.
  auto note = [&](const std::string& line) {
    if (status_ && lines.Allow(Clock::now())) status_(line);
  };
  auto drop = [&](std::size_t i) {
    // What the peer sent beyond its refused line is read away (a little), so that closing does
    // not reset the connection before the answer arrives.
    char sink[4096];
    // At most 16 reads of 4096 bytes are drained, so a peer that keeps sending cannot hold the
    // thread here.
    for (int budget = 16; budget > 0 && ::recv(clients[i]->fd, sink, sizeof sink, MSG_DONTWAIT) > 0;
         --budget) {
    }
    ::shutdown(clients[i]->fd, SHUT_RDWR);
    ::close(clients[i]->fd);
    clients.erase(clients.begin() + std::ptrdiff_t(i));
  };
  std::vector<pollfd> fds;
  while (!stop_) {
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& c : clients) fds.push_back({c->fd, POLLIN, 0});
    // The wait ends at the earliest of a pending summary and the moment any client reaches
    // kIdleTimeout.
    std::optional<Clock::time_point> next = lines.SummaryDue();
    for (const auto& c : clients) {
      if (!next || c->lastLine + kIdleTimeout < *next) next = c->lastLine + kIdleTimeout;
    }
    int timeout = -1;
    if (next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now());
      // One extra millisecond keeps the poll from waking just before a deadline, which the
      // rounding down of duration_cast could cause.
      timeout = int(std::max<long long>(0, left.count()) + 1);
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      if (status_) status_(std::string("notices: wait failed: ") + std::strerror(errno));
      break;
    }
    if (stop_) break;
    // Answers first, for the connections that were there when the wait began.
    for (std::size_t k = fds.size(); k-- > 2;) {
      const std::size_t i = k - 2;
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[1024];
      const ssize_t n = ::recv(clients[i]->fd, buffer, sizeof buffer, MSG_DONTWAIT);
      // A read of 0 means the peer closed; any error other than EAGAIN or EINTR drops the
      // connection too.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        drop(i);
        continue;
      }
      if (n < 0) continue;
      Client& c = *clients[i];
      // An empty string lets the notice through under the quota; otherwise the returned text is
      // the refusal handed to the session.
      const auto admit = [&](const Notice&) -> std::string {
        if (quota.Take(c.address, Clock::now())) return {};
        note("notices from " + AddressText(c.address) + " refused: more than " +
             std::to_string(NoticeQuota::kNoticesPerAddressAndMinute) + " a minute");
        return "too many notices from this address";
      };
      const NoticeSession::Output out =
          c.session.Feed(std::string_view(buffer, std::size_t(n)), admit);
      // Only complete notices count as activity, so a peer that trickles partial lines still times
      // out.
      if (!out.notices.empty()) c.lastLine = Clock::now();
      for (const Notice& notice : out.notices) {
        note("notice from " + Cut(notice.sender) + ": " + Cut(notice.text));
        if (onNotice_) onNotice_(notice);
      }
      if (!SendAll(c.fd, out.reply) || out.close) drop(i);
    }
    // Silent connections end.
    const auto later = Clock::now();
    // Backwards again because drop erases from the vector.
    for (std::size_t i = clients.size(); i-- > 0;) {
      if (later - clients[i]->lastLine >= kIdleTimeout) {
        SendAll(clients[i]->fd, "ERR idle\r\n");
        drop(i);
      }
    }
    if (fds[1].revents & POLLIN) {
      while (true) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        const std::uint32_t address = peer.sin_addr.s_addr;
        const auto fromThere = std::count_if(clients.begin(), clients.end(),
                                             [&](const auto& c) { return c->address == address; });
        // A full table makes room only for an address below its share. The connection silent
        // longest is closed even if that address is currently active.
        if (std::size_t(fromThere) < kMaxClientsPerAddress && clients.size() >= kMaxClients) {
          // The connection silent longest makes room (one of another address: this one has
          // fewer than its share).
          std::size_t oldest = 0;
          for (std::size_t i = 1; i < clients.size(); ++i) {
            if (clients[i]->lastLine < clients[oldest]->lastLine) oldest = i;
          }
          note("notices: " + AddressText(clients[oldest]->address) +
               " silent longest, closed for " + AddressText(address));
          SendAll(clients[oldest]->fd, "ERR idle\r\n");
          drop(oldest);
        }
        // This runs after any eviction, so it turns away an address at its share, or any newcomer
        // while the table is still full.
        if (std::size_t(fromThere) >= kMaxClientsPerAddress || clients.size() >= kMaxClients) {
          note("notices: " + AddressText(address) + " turned away (busy)");
          SendAll(fd, "ERR busy\r\n");
          ::close(fd);
          continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->address = address;
        client->lastLine = Clock::now();
        clients.push_back(std::move(client));
      }
    }
    // The summary is checked every turn, so it is written at the first wakeup after its interval
    // ends.
    if (auto summary = lines.Summary(Clock::now()); summary && status_) status_(*summary);
  }
  // Client sockets are closed here; the listening and wake descriptors belong to Stop.
  for (const auto& c : clients) ::close(c->fd);
}

}  // namespace orvanta::radiohub::notices
