#include "radiohub/notices/notice_listener.h"

#include "radiohub/notices/line_budget.h"
#include "radiohub/notices/notice_quota.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta::radiohub::notices {
namespace {

// A connection to the listener on loopback.
class Peer {
 public:
  // `from`: the loopback address to send from (127.0.0.x), so that one machine plays several.
  explicit Peer(std::uint16_t port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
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
    const platform::Loaded<> started = listener_.Start(0, true);
    ASSERT_TRUE(started) << started.Reason();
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

// One address holds at most its share of the places; the next connection from it is turned away
// while other addresses are served.
TEST_F(NoticeListenerTest, OneAddressHoldsAtMostItsShareOfConnections) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (std::size_t i = 0; i < NoticeListener::kMaxClientsPerAddress; ++i) {
    peers.push_back(std::make_unique<Peer>(listener_.Port()));
    peers.back()->Send("p\t201 " + std::to_string(i) + "\n");
    ASSERT_EQ(peers.back()->Read(1), "OK\r\n");  // each is taken in before the next
  }
  Peer extra(listener_.Port());
  EXPECT_EQ(extra.Read(1), "ERR busy\r\n");
  EXPECT_TRUE(extra.Ended());
  Peer other(listener_.Port(), "127.0.0.2");
  other.Send("q\t202 x\n");
  EXPECT_EQ(other.Read(1), "OK\r\n");
  peers.pop_back();  // one leaves: room again for the first address
  bool taken = false;
  for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
    Peer next(listener_.Port());
    next.Send("p\t202 again\n");
    taken = next.Read(1) == "OK\r\n";
  }
  EXPECT_TRUE(taken);
}

// Every place held by connections that send a notice now and then (so they never go idle): a
// newcomer from another address still gets in, and the connection silent longest makes room.
TEST_F(NoticeListenerTest, ConnectionsKeptAliveCannotLockOthersOut) {
  const char* holders[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  std::vector<std::unique_ptr<Peer>> peers;
  for (std::size_t i = 0; i < NoticeListener::kMaxClients; ++i) {
    peers.push_back(std::make_unique<Peer>(listener_.Port(), holders[i % 4]));
    peers.back()->Send("keep\t201 alive\n");
    ASSERT_EQ(peers.back()->Read(1), "OK\r\n");
  }
  Peer newcomer(listener_.Port(), "127.0.0.9");
  newcomer.Send("kitchen\t202 call the kitchen\n");
  EXPECT_EQ(newcomer.Read(1), "OK\r\n");
  EXPECT_EQ(peers.front()->Read(1), "ERR idle\r\n");
  EXPECT_TRUE(peers.front()->Ended());
  // A holder's address has its share already: no room is made for it.
  Peer more(listener_.Port(), holders[1]);
  EXPECT_EQ(more.Read(1), "ERR busy\r\n");
  EXPECT_EQ(Texts().back(), "kitchen|202 call the kitchen");
}

// Past 100 notices each line still has its answer: 100 OK, then the refusal that ends it.
TEST_F(NoticeListenerTest, OneConnectionCarriesABoundedNumberOfNotices) {
  Peer peer(listener_.Port());
  std::string many;
  for (std::size_t i = 0; i <= NoticeListener::kMaxNoticesPerConnection; ++i) many += "p\t201 x\n";
  peer.Send(many);
  std::string expected;
  for (std::size_t i = 0; i < NoticeListener::kMaxNoticesPerConnection; ++i) expected += "OK\r\n";
  expected += "ERR too many notices on one connection\r\n";
  EXPECT_EQ(peer.Read(int(NoticeListener::kMaxNoticesPerConnection) + 1), expected);
  EXPECT_TRUE(peer.Ended());
  EXPECT_EQ(Texts().size(), NoticeListener::kMaxNoticesPerConnection);
}

// One address floods: past its quota its notices are refused line by line, another address is
// served as before, and the status log holds a few lines, not one per notice.
TEST_F(NoticeListenerTest, OneAddressHasAQuotaOfNoticesAMinute) {
  const std::size_t quota = NoticeQuota::kNoticesPerAddressAndMinute;
  std::size_t sent = 0;
  while (sent < quota) {
    Peer flood(listener_.Port());
    std::string lines;
    const std::size_t n = std::min(quota - sent, NoticeListener::kMaxNoticesPerConnection);
    for (std::size_t i = 0; i < n; ++i) lines += "flood\t201 x\n";
    flood.Send(lines);
    const std::string got = flood.Read(int(n));
    ASSERT_EQ(got.find("ERR"), std::string::npos) << got;
    sent += n;
  }
  // The connections before may still be counted for a moment: try again while busy.
  std::string refused;
  for (int attempt = 0; attempt < 50; ++attempt) {
    Peer flood(listener_.Port());
    flood.Send("flood\t201 x\nflood\t201 y\n");
    refused = flood.Read(2);
    if (refused != "ERR busy\r\n") break;
  }
  EXPECT_EQ(refused,
            "ERR too many notices from this address\r\nERR too many notices from this address\r\n");
  Peer other(listener_.Port(), "127.0.0.2");
  other.Send("kitchen\t202 call\n");
  EXPECT_EQ(other.Read(1), "OK\r\n");
  EXPECT_EQ(Texts().size(), quota + 1);
  std::lock_guard lock(mutex_);
  EXPECT_LE(log_.size(), LineBudget::kDefaultLines) << log_.back();
}

}  // namespace
}  // namespace orvanta::radiohub::notices
