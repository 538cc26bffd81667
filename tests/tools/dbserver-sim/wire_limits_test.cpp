// What a client that breaks the protocol or the server's bounds gets: its connection closed, while
// the server goes on serving the others.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "odbc_client.h"
#include "sim_process.h"
#include "support/temp_folder.h"

namespace dbserver_sim::testing {
namespace {

// A plain TCP client on loopback.
class RawClient {
 public:
  // If socket() fails, fd_ is -1, connect() fails too and connected_ stays false.
  explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }

  bool Connected() const { return connected_; }
  // MSG_NOSIGNAL makes a send to a connection the server already closed return an error instead of
  // raising SIGPIPE, which would end the test process; the result is ignored.
  void Send(const std::string& bytes) { (void)send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // True when the server closes the connection within ten seconds (what it sent before is read
  // and dropped).
  bool ClosedByServer() {
    char buffer[4096];
    // 100 polls of 100 ms make the ten seconds; a timeout or poll error just starts the next
    // round.
    for (int i = 0; i < 100; ++i) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      // 0 means an orderly close and a negative value an error such as a reset, and both count as
      // closed; any data read is dropped before polling again.
      if (n <= 0) return true;
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A TDS packet header: type, end of message, big-endian length, SPID 0, packet 1.
std::string Header(std::uint8_t type, std::size_t length) {
  // The length goes high byte first and keeps only its low 16 bits: 40000 is 0x9C40, written as
  // 0x9C then 0x40.
  return std::string{static_cast<char>(type),
                     1,
                     static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF),
                     0,
                     0,
                     1,
                     0};
}

class WireLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { IsolateFreeTds(); }
  orvanta::testing::TempFolder folder_;
};

TEST_F(WireLimitsTest, BrokenRequestsCloseOnlyTheirConnection) {
  SimProcess sim({"--database", "vemarv7_demo"}, folder_ / "sim.out");
  struct Case {
    std::string what, bytes;
  };
  // Length 12 is the 8-byte header plus the 4 body bytes sent, so the packet is well formed and
  // only sending it before a login is wrong.
  const std::string batch = Header(1, 8 + 4) + std::string("s\0e\0", 4);
  // Each case gets a fresh connection to the same simulator, so a case that brought it down would
  // fail the later ones; the first case declares 40000 bytes but sends 100, so its close within
  // the ten seconds must come from the header alone.
  for (const Case& c : {
           Case{"a packet longer than the protocol allows",
                Header(18, 40000) + std::string(100, 'x')},
           Case{"a packet shorter than its header", Header(18, 4)},
           Case{"a batch before the login", batch},
           Case{"a LOGIN7 whose fields point past its end",
                Header(16, 8 + 94) + std::string("\x5e\0\0\0\x04\0\0\x74", 8) +
                    std::string(86, '\xff')},
       }) {
    RawClient raw(sim.Port());
    ASSERT_TRUE(raw.Connected());
    raw.Send(c.bytes);
    EXPECT_TRUE(raw.ClosedByServer()) << c.what;
  }
  // After all the broken cases a real client must still log in and run a query.
  OdbcClient client;
  EXPECT_TRUE(client.Connect(OdbcClient::ConnectionString(sim.Port(), "trnlux", "qv_mirt")).ok);
  EXPECT_TRUE(client.Execute("select GETDATE()").ok);
  EXPECT_NE(sim.Child().Output().find("connection"), std::string::npos);
}

TEST_F(WireLimitsTest, ConnectionsPastTheLimitAreClosedAtOnce) {
  SimProcess sim({"--database", "vemarv7_demo", "--max-connections", "1"}, folder_ / "sim.out");
  OdbcClient first;
  ASSERT_TRUE(first.Connect(OdbcClient::ConnectionString(sim.Port(), "trnlux", "qv_mirt")).ok);
  // The TCP connect is not checked; with first holding the one allowed connection, this client is
  // expected to be closed without being served.
  RawClient second(sim.Port());
  EXPECT_TRUE(second.ClosedByServer());
  EXPECT_TRUE(first.Execute("select GETDATE()").ok);
}

TEST_F(WireLimitsTest, TheLoginNeverShowsThePassword) {
  SimProcess sim({"--database", "vemarv7_demo", "--password", "Pw-9x7"}, folder_ / "sim.out");
  // One right and one wrong password, so that both outcomes are logged; Connect's result goes
  // unchecked because the second is meant to fail.
  for (const char* password : {"Pw-9x7", "Wrong-Pw-1"}) {
    OdbcClient client;
    client.Connect(OdbcClient::ConnectionString(sim.Port(), "trnlux", password));
  }
  const std::string output = sim.Child().Output();
  EXPECT_NE(output.find("logged in"), std::string::npos) << output;
  EXPECT_NE(output.find("refused"), std::string::npos) << output;
  EXPECT_EQ(output.find("Pw-9x7"), std::string::npos) << output;
  EXPECT_EQ(output.find("Wrong-Pw-1"), std::string::npos) << output;
}

}  // namespace
}  // namespace dbserver_sim::testing
