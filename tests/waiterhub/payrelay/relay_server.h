#pragma once
// A payment relay for the tests: a real HTTP server on loopback (cpp-httplib) on a free port,
// answering every GET with what the test sets, and remembering the requests it got.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::waiterhub::testing {

class RelayServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  RelayServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Handler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        handler = handler_;
      }
      if (handler) handler(request, response);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from here on: a request made before the loop runs waits in the backlog.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RelayServer() {
    server_.stop();
    thread_.join();
  }

  void Answer(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }
  // Every GET answers `body` as JSON with status 200.
  void AnswerJson(std::string body) {
    Answer([body](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "application/json;charset=utf-8");
    });
  }
  // Answers by path: the first route whose path the request has.
  void AnswerByPath(std::vector<std::pair<std::string, std::string>> routes) {
    Answer([routes](const httplib::Request& request, httplib::Response& response) {
      for (const auto& [path, body] : routes) {
        if (request.path == path) return response.set_content(body, "application/json");
      }
      response.status = 404;
    });
  }

  std::vector<httplib::Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  Handler handler_;
  std::vector<httplib::Request> requests_;
};

// A loopback address where nothing listens: a port that was free a moment ago.
inline std::string UnreachableUrl() {
  int port = 0;
  {
    httplib::Server probe;
    port = probe.bind_to_any_port("127.0.0.1");
  }
  return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace orvanta::waiterhub::testing
