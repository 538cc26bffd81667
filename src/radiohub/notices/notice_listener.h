#pragma once
// The listener for message notices (notice_protocol.h) on its own thread: at most kMaxClients
// connections at once and kMaxClientsPerAddress from one address (beyond them the next is
// answered "ERR busy" and closed), each closed after kIdleTimeout without a notice, after
// kMaxNoticesPerConnection notices, and when it does not take its answers. When every place is
// taken, the connection that has been silent longest makes room for a newcomer from another
// address ("ERR idle"), so that connections kept alive by a notice now and then cannot lock
// everybody else out. One address has NoticeQuota's notices a minute; the status log has a few
// lines about notices every ten seconds and a count of the rest (LineBudget).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/loaded.h"
#include "radiohub/notices/notice_protocol.h"

namespace orvanta::radiohub::notices {

class NoticeListener {
 public:
  static constexpr std::uint16_t kDefaultPort = 6701;
  static constexpr std::size_t kMaxClients = 8;
  static constexpr std::size_t kMaxClientsPerAddress = 2;
  static constexpr std::size_t kMaxNoticesPerConnection = NoticeSession::kMaxNoticesPerConnection;
  static constexpr std::chrono::milliseconds kIdleTimeout{10000};

  // `onNotice` and `status` run on the listener's thread.
  NoticeListener(std::function<void(const Notice&)> onNotice,
                 std::function<void(const std::string&)> status);
  ~NoticeListener();
  NoticeListener(const NoticeListener&) = delete;
  NoticeListener& operator=(const NoticeListener&) = delete;

  // Listens on `port` of every address (0: a free port, for tests) and starts the thread. The
  // reason when the port cannot be had (radiohub runs on without notices).
  platform::Loaded<> Start(std::uint16_t port, bool loopbackOnly = false);
  std::uint16_t Port() const { return port_; }
  void Stop();

 private:
  void Run();

  std::function<void(const Notice&)> onNotice_;
  std::function<void(const std::string&)> status_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvanta::radiohub::notices
