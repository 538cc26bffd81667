#include "radiohub/notices/notice_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace orvanta::radiohub::notices {
namespace {

// A connection to the listener on loopback.
class Peer {
 public:
  explicit Peer(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Peer() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // What arrives until `lines` lines are in or the connection ends (at most 5 s).
  std::string Read(int lines) {
    std::string got;
    while (std::count(got.begin(), got.end(), '\n') < lines) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buffer[256];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, std::size_t(n));
    }
    return got;
  }
  // True when the listener closed (or reset) the connection.
  bool Ended() {
    pollfd p{fd_, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 5000) == 1 && ::recv(fd_, &c, 1, 0) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class NoticeListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listener_.Start(0, &error, true)) << error;
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<std::string> log_;
  NoticeListener listener_{[this](const Notice& n) {
                             std::lock_guard lock(mutex_);
                             texts_.push_back(n.sender + "|" + n.text);
                           },
                           [this](const std::string& line) {
                             std::lock_guard lock(mutex_);
                             log_.push_back(line);
                           }};
};

TEST_F(NoticeListenerTest, NoticesAreAcknowledgedAndPassedOn) {
  Peer a(listener_.Port()), b(listener_.Port());
  a.Send("kitchen\t203 call the kitchen\n");
  EXPECT_EQ(a.Read(1), "OK\r\n");
  b.Send("desk\t201 x\ndesk\t202 y\n");
  EXPECT_EQ(b.Read(2), "OK\r\nOK\r\n");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"kitchen|203 call the kitchen", "desk|201 x", "desk|202 y"}));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(log_.front(), "notice from kitchen: 203 call the kitchen");
}

TEST_F(NoticeListenerTest, BinaryAndOverlongInputEndTheConnection) {
  Peer binary(listener_.Port());
  binary.Send(std::string("\x00\x01\x02\xFF\n", 5));
  EXPECT_EQ(binary.Read(1), "ERR not text\r\n");
  EXPECT_TRUE(binary.Ended());
  Peer flood(listener_.Port());
  flood.Send("desk\t" + std::string(4000, 'x'));
  EXPECT_EQ(flood.Read(1), "ERR line too long\r\n");
  EXPECT_TRUE(flood.Ended());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(NoticeListenerTest, ConnectionsBeyondTheLimitAreTurnedAway) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (std::size_t i = 0; i < NoticeListener::kMaxClients; ++i) {
    peers.push_back(std::make_unique<Peer>(listener_.Port()));
    peers.back()->Send("p\t201 " + std::to_string(i) + "\n");
    ASSERT_EQ(peers.back()->Read(1), "OK\r\n");  // each is taken in before the next
  }
  Peer extra(listener_.Port());
  EXPECT_EQ(extra.Read(1), "ERR busy\r\n");
  EXPECT_TRUE(extra.Ended());
  peers.pop_back();  // one leaves: room again
  bool taken = false;
  for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
    Peer next(listener_.Port());
    next.Send("p\t202 again\n");
    taken = next.Read(1) == "OK\r\n";
  }
  EXPECT_TRUE(taken);
}

TEST_F(NoticeListenerTest, OneConnectionCarriesABoundedNumberOfNotices) {
  Peer peer(listener_.Port());
  std::string many;
  for (std::size_t i = 0; i <= NoticeListener::kMaxNoticesPerConnection; ++i) many += "p\t201 x\n";
  peer.Send(many);
  const std::string got = peer.Read(int(NoticeListener::kMaxNoticesPerConnection) + 1);
  EXPECT_NE(got.find("ERR too many notices"), std::string::npos);
  EXPECT_TRUE(peer.Ended());
  EXPECT_EQ(Texts().size(), NoticeListener::kMaxNoticesPerConnection);
}

}  // namespace
}  // namespace orvanta::radiohub::notices
