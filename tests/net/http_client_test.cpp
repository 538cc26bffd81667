// The HTTP client against a real server on loopback: what it sends, what it brings back, and how
// each kind of failure is told apart.
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::net {
namespace {

using namespace std::chrono_literals;

// Serves every GET and POST path on a free loopback port from its own thread; the query decides
// the answer: waitMs delays it, status sets the code and answer is the body. Every request is
// kept, so tests can inspect the last one.
class LoopbackServer {
 public:
  LoopbackServer() {
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      {
        // The handler runs on the server's threads, so the list is appended under the mutex that
        // Last also takes.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const std::string wait = request.get_param_value("waitMs");
      if (!wait.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(wait)));
      const std::string status = request.get_param_value("status");
      response.status = status.empty() ? 200 : std::stoi(status);
      response.set_content(request.get_param_value("answer"), "text/plain");
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    // The socket is bound before the listening thread starts, so port_ is already known when the
    // constructor returns and Url can be used at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    // stop makes listen_after_bind return, so the join cannot hang.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& query) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/p?" + query;
  }
  httplib::Request Last() {
    std::lock_guard lock(mutex_);
    // back() needs at least one request to have arrived, so call this only after a request.
    return requests_.back();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<httplib::Request> requests_;
};

// A loopback port where nothing listens: one the system just handed out and took back.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  // Binding to port 0 lets the system choose; getsockname reads that port back before the socket
  // is closed and the port freed.
  return ntohs(address.sin_port);
}

// Far above what a loopback request takes, also on a busy machine.
HttpRequest To(std::string url, std::size_t maxAnswerBytes = 100) {
  HttpRequest request;
  request.url = std::move(url);
  request.limits = {3000ms, 5000ms, maxAnswerBytes};
  return request;
}

TEST(HttpClient, EachOutcomeIsToldApart) {
  LoopbackServer server;
  struct Case {
    std::string query;
    std::size_t maxAnswerBytes;
    HttpFailure failure;
    long status;
    std::string body;
  };
  // The 100 and 101 byte bodies sit on either side of the cap: exactly at the limit passes, while
  // one byte over is kTooLong with the body dropped and status still 200. Error statuses keep
  // their code but give an empty body.
  const Case cases[] = {
      {"answer=ok", 100, HttpFailure::kNone, 200, "ok"},
      {"answer=" + std::string(100, 'x'), 100, HttpFailure::kNone, 200, std::string(100, 'x')},
      {"answer=", 100, HttpFailure::kNone, 200, ""},
      {"status=201&answer=made", 100, HttpFailure::kNone, 201, "made"},
      {"answer=" + std::string(101, 'x'), 100, HttpFailure::kTooLong, 200, ""},
      {"status=500&answer=broken", 100, HttpFailure::kStatus, 500, ""},
      {"status=302&answer=moved", 100, HttpFailure::kStatus, 302, ""},  // never followed
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = HttpGet(To(server.Url(c.query), c.maxAnswerBytes));
    EXPECT_EQ(answer.failure, c.failure) << c.query;
    EXPECT_EQ(answer.status, c.status) << c.query;
    EXPECT_EQ(answer.body, c.body) << c.query;
    // Ok holds exactly when failure is kNone.
    EXPECT_EQ(answer.Ok(), c.failure == HttpFailure::kNone);
  }
}

TEST(HttpClient, PostSendsTheBodyAndTheHeadersAsGiven) {
  LoopbackServer server;
  HttpRequest request = To(server.Url("answer=done"));
  // The empty "Expect:" entry removes that header in libcurl, which the has_header check below
  // confirms.
  request.headers = {"Content-Type: application/x-www-form-urlencoded;charset=utf-8", "Expect:"};
  // The explicit length keeps the bytes past the embedded NUL, so the server must receive them all
  // for the equality check to pass.
  const std::string body("a=1&b=%E4%B8%AD\0z", 18);
  const HttpAnswer answer = HttpPost(request, body);
  ASSERT_TRUE(answer.Ok()) << answer.transferError;
  EXPECT_EQ(answer.body, "done");
  const httplib::Request got = server.Last();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.body, body);
  EXPECT_EQ(got.get_header_value("Content-Type"),
            "application/x-www-form-urlencoded;charset=utf-8");
  EXPECT_FALSE(got.has_header("Expect"));
  // Without acceptCompressed no Accept-Encoding goes out; the GET below sets it and the header
  // appears.
  EXPECT_FALSE(got.has_header("Accept-Encoding"));

  request.acceptCompressed = true;
  ASSERT_TRUE(HttpGet(request).Ok());
  EXPECT_EQ(server.Last().method, "GET");
  EXPECT_TRUE(server.Last().has_header("Accept-Encoding"));
}

TEST(HttpClient, PostFileSendsOneMultipartPart) {
  LoopbackServer server;
  // Binary bytes with a NUL in them, so the part's content must be carried by length.
  const std::string bytes("\xFF\xD8\x00jpeg", 7);
  ASSERT_TRUE(
      HttpPostFile(To(server.Url("answer=ok")), "file", "G1.jpg", "image/jpeg", bytes).Ok());
  const httplib::Request got = server.Last();
  ASSERT_TRUE(got.has_file("file"));
  const httplib::MultipartFormData part = got.get_file_value("file");
  EXPECT_EQ(part.filename, "G1.jpg");
  EXPECT_EQ(part.content_type, "image/jpeg");
  EXPECT_EQ(part.content, bytes);
}

TEST(HttpClient, TransferFailuresCarryLibcurlsReason) {
  // A refused connection on the freed port maps to kCannotConnect and still carries libcurl's
  // message.
  const HttpAnswer refused = HttpGet(To("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
  EXPECT_EQ(refused.failure, HttpFailure::kCannotConnect);
  EXPECT_FALSE(refused.transferError.empty());

  LoopbackServer server;
  HttpRequest slow = To(server.Url("waitMs=800&answer=late"));
  // A 300 ms total limit against an 800 ms server delay must time out; searching for "imeout"
  // accepts either case of the first letter.
  slow.limits.total = 300ms;
  const HttpAnswer late = HttpGet(slow);
  EXPECT_EQ(late.failure, HttpFailure::kTimedOut);
  EXPECT_NE(late.transferError.find("imeout"), std::string::npos) << late.transferError;

  // An ftp URL counts as a general transfer failure, not a connect failure.
  const HttpAnswer ftp = HttpGet(To("ftp://127.0.0.1/"));
  EXPECT_EQ(ftp.failure, HttpFailure::kTransfer);

  // The flag is already set when the call starts, and the request ends as a transfer failure that
  // carries a reason.
  std::atomic<bool> cancelled{true};
  HttpRequest stopped = To(server.Url("waitMs=800&answer=late"));
  stopped.cancelled = &cancelled;
  const HttpAnswer ended = HttpGet(stopped);
  EXPECT_EQ(ended.failure, HttpFailure::kTransfer);
  EXPECT_FALSE(ended.transferError.empty());
}

}  // namespace
}  // namespace orvanta::net
