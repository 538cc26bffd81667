/*
 * Serves the simulated platform over HTTP with cpp-httplib. Each POST to /Api/<word> is stored in
 * a bounded history and may be taken by a planned fault. Otherwise its query signature is checked
 * and it is answered by a body set for that word, or by the PlatformBook dispatch in Answer. Admin
 * routes load orders, new orders and payments into the book, set faults and per-word answers, and
 * dump the book's records. The constructor registers every route, so Start only has to bind.
 * mutex_ guards only the seen history and the answers map; the book and the fault plan are called
 * without it.
 */
#include "platform_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include "listener.h"
#include "request_check.h"

namespace platform_sim {
namespace {

// Keeps the history bounded: pushing the 201st request drops the oldest, so Seen never returns
// more than 200.
constexpr std::size_t kMaxSeen = 200;
// 16u << 20 is 16 × 1,048,576 = 16,777,216 bytes, handed to StartListening.
constexpr std::size_t kMaxBody = 16u << 20;

// "/Api/do_get_list?id=7&msg_sign=X" gives "id=7&msg_sign=X". A target without '?' gives an empty
// query, which CheckSignature refuses because msg_sign is not the last field.
std::string QueryOf(const std::string& target) {
  const std::size_t mark = target.find('?');
  return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace

PlatformServer::PlatformServer(ServerOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  // Routes are registered here, before Start can bind, so the server never serves without its
  // handlers.
  Route();
}

PlatformServer::~PlatformServer() { Stop(); }

int PlatformServer::Start() {
  // The port StartListening reports is kept for Port(), which matters when the options asked for
  // port 0.
  port_ = StartListening(*server_, options_.host, options_.port, kMaxBody, thread_);
  return port_;
}

void PlatformServer::Stop() { StopListening(*server_, thread_); }

void PlatformServer::SetFault(const std::string& mode, int count, int delayMs) {
  faults_.Set(mode, count, delayMs);
}

void PlatformServer::SetFaultRate(const std::string& mode, double rate, int delayMs) {
  faults_.SetRate(mode, rate, delayMs);
}

void PlatformServer::SetAnswer(const std::string& word, std::string body) {
  std::lock_guard lock(mutex_);
  // An empty body drops the override, and the word falls back to the book's dispatch below.
  if (body.empty()) {
    answers_.erase(word);
  } else {
    answers_[word] = std::move(body);
  }
}

std::deque<SeenRequest> PlatformServer::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::string PlatformServer::Answer(const std::string& word, const SeenRequest& seen,
                                   int& httpStatus) {
  // The signature is checked before any override or book call. A badly signed request is recorded
  // as refused and never reaches a set answer or the book, yet it still gets HTTP 200 with status
  // 0.
  const Fields query = DecodeForm(QueryOf(seen.target));
  const std::string refused = CheckSignature(query, options_.storeId, options_.key);
  if (!refused.empty()) {
    book_.RecordRefused(word, refused);
    return nlohmann::json{{"status", 0}, {"info", "签名错误：" + refused}}.dump();
  }
  {
    // The lock covers only the lookup; the book calls below take no server lock.
    std::lock_guard lock(mutex_);
    if (auto set = answers_.find(word); set != answers_.end()) return set->second;
  }
  // id and state are read from the query, while info, hint, table, op and data are read from the
  // decoded form body.
  const Fields body = DecodeForm(seen.body);
  const std::string id = FieldValue(query, "id");
  // Notices changes the book as it reads, so repeated msg_notify calls announce each new order
  // once.
  if (word == "msg_notify") return book_.Notices().dump();
  if (word == "do_get_list") return book_.OrderList().dump();
  if (word == "do_get_new") return book_.NewOrderList().dump();
  if (word == "do_get_order") return book_.Order(id).dump();
  if (word == "cash_get_request") return book_.CashRequests().dump();
  // do_confirm, cash_post_bill and cash_post_cash answer status 1 once recorded, whatever the id;
  // only do_confirm_new returns the book's own verdict.
  if (word == "do_confirm") {
    book_.RecordConfirm(word, id, FieldValue(query, "state"), FieldValue(body, "info"),
                        FieldValue(body, "hint"));
    return nlohmann::json{{"status", 1}, {"info", ""}}.dump();
  }
  if (word == "do_confirm_new") {
    return book_
        .DecideNewOrder(id, FieldValue(query, "state"), FieldValue(body, "table"),
                        FieldValue(body, "op"))
        .dump();
  }
  if (word == "cash_post_bill") {
    book_.RecordBill(id, FieldValue(query, "state"), FieldValue(body, "data"));
    return nlohmann::json{{"status", 1}, {"info", ""}}.dump();
  }
  if (word == "cash_post_cash") {
    book_.RecordCash(id, FieldValue(query, "bzid"));
    return nlohmann::json{{"status", 1}, {"info", ""}}.dump();
  }
  // Uploads are accepted without touching the book; their file lines can only be seen through
  // Seen.
  if (word == "do_upload_pic") return nlohmann::json{{"status", 1}, {"info", ""}}.dump();
  // A correctly signed request for a word handled by none of the branches gets HTTP 404 with
  // status 0.
  httpStatus = 404;
  return nlohmann::json{{"status", 0}, {"info", "unknown operation " + word}}.dump();
}

void PlatformServer::Route() {
  // The capture group allows only letters and underscores, and matches[1] becomes the API word.
  server_->Post(R"(/Api/([A-Za-z_]+))", [this](const httplib::Request& req,
                                               httplib::Response& res) {
    SeenRequest seen{req.matches[1], req.target, req.get_header_value("Content-Type"), req.body};
    if (req.is_multipart_form_data()) {
      // Files of a multipart post are seen as "<part>;filename=<name>;<bytes>" lines.
      for (const auto& [name, file] : req.files) {
        seen.body +=
            name + ";filename=" + file.filename + ";" + std::to_string(file.content.size()) + "\n";
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Each request is stored before faults and the signature check run, so tests can also
      // inspect failed and refused requests.
      seen_.push_back(seen);
      if (seen_.size() > kMaxSeen) seen_.pop_front();
    }
    if (options_.verbose) std::cout << "platform-sim: " << seen.word << std::endl;
    // When PlayFault returns true the handler returns at once, so the signature check, overrides
    // and book are all skipped for that request.
    if (PlayFault(faults_.Next(), res)) return;
    // Answer changes the status only for an unknown word; otherwise it stays 200.
    int status = 200;
    const std::string answer = Answer(seen.word, seen, status);
    res.status = status;
    res.set_content(answer, "application/json;charset=utf-8");
  });
  enum class Queue { kOrders, kNewOrders, kPayments };
  // Builds one handler per queue that shares parsing and error handling. A JSON parse error and
  // the book's std::invalid_argument for input that is neither an object nor an array both become
  // HTTP 400 with the message as plain text.
  auto adder = [this](Queue queue) {
    return [this, queue](const httplib::Request& req, httplib::Response& res) {
      try {
        const nlohmann::json doc = nlohmann::json::parse(req.body);
        if (queue == Queue::kOrders) {
          book_.AddOrders(doc);
        } else if (queue == Queue::kNewOrders) {
          book_.AddNewOrders(doc);
        } else {
          book_.AddPayments(doc);
        }
        res.set_content("{\"status\":1}", "application/json");
      } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(std::string("refused: ") + e.what(), "text/plain");
      }
    };
  };
  server_->Post("/admin/orders", adder(Queue::kOrders));
  server_->Post("/admin/new-orders", adder(Queue::kNewOrders));
  server_->Post("/admin/payments", adder(Queue::kPayments));
  server_->Post("/admin/fault", [this](const httplib::Request& req, httplib::Response& res) {
    try {
      // A fault spec the plan rejects by throwing takes the same 400 path as the queue handlers.
      faults_.SetFromJson(req.body);
      res.set_content("{\"status\":1}", "application/json");
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(std::string("refused: ") + e.what(), "text/plain");
    }
  });
  server_->Post(R"(/admin/answer/([A-Za-z_]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  // The body is stored exactly as received; an empty one clears the word's
                  // override.
                  SetAnswer(req.matches[1], req.body);
                  res.set_content("{\"status\":1}", "application/json");
                });
  server_->Get("/admin/records", [this](const httplib::Request&, httplib::Response& res) {
    // The records are indented by two spaces for people reading them.
    res.set_content(book_.Records().dump(2), "application/json;charset=utf-8");
  });
}

}  // namespace platform_sim
