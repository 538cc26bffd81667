#pragma once
// The simulated platform over HTTP: the API words under /Api/ (every request's signature checked,
// a wrong one refused as the platform does) and an admin path for people and tests:
//   POST /admin/orders    an order object or an array of them
//   POST /admin/new-orders  a new order waiting for the restaurant's decision, or an array of them
//   POST /admin/payments  a payment request, an array of them, or a cash_get_request answer
//   POST /admin/fault     {"mode": "fail"|"slow"|"garbage"|"empty", "count": n, "ms": delay}, or
//                         with "rate": r (0 to 1) instead of a count: each request from now on
//                         fails that way with probability r (rate 0 ends it)
//   POST /admin/answer/<word>  the body, as it is, answers every later request of that API word
//                         (a broken or hostile platform); an empty body ends it
//   GET  /admin/records   what the restaurant sent back, and what is still waiting
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fault_plan.h"
#include "platform_book.h"

namespace httplib {
class Server;
}

namespace platform_sim {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8090;  // 0: any free port
  std::string storeId;
  std::string key;
  bool verbose = false;  // one line a request on standard output
};

// One API request as it arrived, for tests that look at the bytes.
struct SeenRequest {
  std::string word;
  std::string target;  // path and raw query
  std::string contentType;
  std::string body;  // a multipart post: one "<part>;filename=<name>;<bytes>" line a file
};

class PlatformServer {
 public:
  explicit PlatformServer(ServerOptions options);
  ~PlatformServer();
  PlatformServer(const PlatformServer&) = delete;
  PlatformServer& operator=(const PlatformServer&) = delete;

  // Binds and serves on a thread of its own; the port it serves on. Throws when it cannot bind.
  int Start();
  void Stop();
  int Port() const { return port_; }
  PlatformBook& Book() { return book_; }

  // The next `count` API requests fail this way.
  void SetFault(const std::string& mode, int count, int delayMs);
  // From now on each API request fails this way with probability `rate` (drawn from a fixed
  // seed, so runs repeat); a rate of 0 ends it.
  void SetFaultRate(const std::string& mode, double rate, int delayMs);
  // `body` answers every later request of API word `word` instead of the book (after the
  // signature check); an empty body gives the word back to the book.
  void SetAnswer(const std::string& word, std::string body);
  // The last API requests (at most 200), oldest first.
  std::deque<SeenRequest> Seen() const;

 private:
  void Route();
  std::string Answer(const std::string& word, const SeenRequest& seen, int& httpStatus);

  ServerOptions options_;
  PlatformBook book_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::deque<SeenRequest> seen_;
  std::map<std::string, std::string> answers_;  // set answers, by API word
  FaultPlan faults_;
};

}  // namespace platform_sim
