// Downloads as a device reads them on its kept connection: by the size the folder listing gave,
// or the gateway's error answer instead; names from the gateway that would leave the fetch folder.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "catalogue_fetch.h"
#include "device_connection.h"

namespace orvanta::devclient {
namespace {

using namespace std::chrono_literals;

// A loopback server that accepts one connection and writes `bytes` in small pieces.
class PieceServer {
 public:
  explicit PieceServer(std::string bytes) : bytes_(std::move(bytes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      for (std::size_t at = 0; at < bytes_.size(); at += 700) {
        ::send(fd, bytes_.data() + at, std::min<std::size_t>(700, bytes_.size() - at), 0);
        std::this_thread::sleep_for(1ms);
      }
      std::this_thread::sleep_for(200ms);
      ::close(fd);
    });
  }
  ~PieceServer() {
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  std::string bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

const std::string kError =
    "<?xml version=\"1.0\" encoding=\"GBK\" ?>\n<orvanta ack=\"0\" cmd=\"ack\"><data><error>"
    "errorflag</error><describe>x</describe></data></orvanta>\n\r\n";

TEST(Download, ReadsByTheListedSizeThenTheNextAnswer) {
  // A picture that happens to start like XML is still a picture of its size.
  const std::string picture = "<svg>" + std::string(3000, 'p');
  PieceServer server(picture + std::string(2000, 'q') + kError);
  DeviceConnection connection;
  ASSERT_EQ(connection.Connect("127.0.0.1", server.Port(), 2s), "");
  EXPECT_EQ(connection.ReadDownload(picture.size(), 2s), picture);
  EXPECT_EQ(connection.ReadDownload(2000, 2s), std::string(2000, 'q'));
  const std::optional<std::string> refused = connection.ReadDownload(5000, 2s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, kError);
  EXPECT_TRUE(IsErrorAnswer(*refused));
  EXPECT_FALSE(connection.ReadDownload(10, 2s));  // the server closed
}

TEST(Download, ACutDownloadIsNoDownload) {
  PieceServer server(std::string(100, 'p'));
  DeviceConnection connection;
  ASSERT_EQ(connection.Connect("127.0.0.1", server.Port(), 2s), "");
  EXPECT_FALSE(connection.ReadDownload(101, 2s));
}

TEST(FetchNames, NamesFromTheGatewayStayInTheFetchFolder) {
  EXPECT_EQ(UnsafeLocalName("02001.bmp"), "");
  EXPECT_EQ(UnsafeLocalName("宫保鸡丁.bmp"), "");
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "a\nb"}) {
    EXPECT_NE(UnsafeLocalName(name), "") << name;
  }
}

}  // namespace
}  // namespace orvanta::devclient
