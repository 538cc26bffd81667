// shoplink_reliability: the online bridge under a bad platform and hard restarts. platform-sim
// holds 500 online orders, 200 bill requests and 200 payments and fails 10% of all calls;
// shoplink (headless) hands them to frontdesk-sim and is killed with SIGKILL and restarted twice
// on the way. Afterwards frontdesk-sim's consumption book must hold every order exactly once,
// every payment must be settled exactly once and every bill delivered; the time to drain the
// queue is reported.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/child_process.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "text/codec.h"

namespace {

using namespace std::chrono_literals;
using orvanta::e2e::ChildOptions;
using orvanta::e2e::ChildProcess;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The defaults queue 900 items in all. The kills are spread evenly over that progress, and
// timeoutS bounds the whole drain loop in seconds.
struct Options {
  int orders = 500;
  int bills = 200;
  int payments = 200;
  double failRate = 0.10;
  int kills = 2;
  int tickMs = 1000;
  int timeoutS = 900;
};

// ORVANTA_BIN is a build-time string naming the folder of the built tools.
std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

// The fixed eight-character prefix plus 100000 + i makes 14 characters. For example, i = 5 ends in
// 100005, and the tail stays six digits up to i = 899999.
std::string OrderId(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "20261213%06d", 100000 + i);
  return id;
}
// The stamp the front desk books with each line: the id's last six characters as hh:nn:ss.
std::string OrderStamp(int i) {
  // Example: i = 5 gives the tail 100005 and the stamp 10:00:05, so each order in range gets its
  // own stamp.
  const std::string tail = OrderId(i).substr(OrderId(i).size() - 6);
  return tail.substr(0, 2) + ":" + tail.substr(2, 2) + ":" + tail.substr(4, 2);
}
// Bill ids lead with B and payment ids with P, so the two never collide when Progress puts them in
// one set.
std::string BillId(int i) { return "B" + std::to_string(100000 + i); }
std::string PayId(int i) { return "P" + std::to_string(100000 + i); }
// The payment's order reference, eight characters: it leads the settlement line.
std::string PayOrderRef(int i) { return "D" + std::to_string(1000000 + i); }

// Orders go to the demo's tables A06 ... A16; payments settle tables A01 ... A05, so a
// settlement never clears an order's lines from the book.
std::string OrderTableName(int i) {
  // i % 11 cycles the number through 6 ... 16; for example, i = 12 gives A07.
  char name[8];
  std::snprintf(name, sizeof name, "A%02d", 6 + i % 11);
  return name;
}
// Uses the same cycle as OrderTableName, written as the 01xx table id: i = 12 gives 0107.
std::string OrderTableId(int i) {
  char id[8];
  std::snprintf(id, sizeof id, "01%02d", 6 + i % 11);
  return id;
}
// i = 7 gives 1 + 7 % 5 = 3, so 0103.
std::string PayTableId(int i) {
  char id[8];
  std::snprintf(id, sizeof id, "01%02d", 1 + i % 5);
  return id;
}

// Every order is the same one-dish order; only the id and the table change.
Json Orders(const Options& o) {
  Json orders = Json::array();
  for (int i = 0; i < o.orders; ++i) {
    orders.push_back({{"id", OrderId(i)},
                      {"cust", "bench"},
                      {"phone", "13800000001"},
                      {"addr", ""},
                      {"type", 0},
                      {"table", OrderTableName(i)},
                      {"pscount", "2"},
                      {"time", "2026-12-13 12:05:00"},
                      {"cfmcode", "005"},
                      {"cfmuser", "bench"},
                      {"memo", ""},
                      {"state", 1},
                      {"list",
                       {{{"refid", "01002"},
                         {"name", "夫妻肺片"},
                         {"price", "32"},
                         {"qty", "1"},
                         {"unit", "例"},
                         {"memo", ""},
                         {"amt", "32"}}}}});
  }
  return orders;
}

// Bills come first, with state 0, and each points at order i % o.orders and that order's table.
// Payments follow, with state 2, an order reference from PayOrderRef and a distinct trid.
Json Payments(const Options& o) {
  Json list = Json::array();
  for (int i = 0; i < o.bills; ++i) {
    list.push_back({{"id", BillId(i)},
                    {"doid", OrderId(i % o.orders)},
                    {"state", 0},
                    {"table", OrderTableId(i)},
                    {"type", "wx"},
                    {"time", "2026-12-13 13:10:00"}});
  }
  for (int i = 0; i < o.payments; ++i) {
    list.push_back({{"id", PayId(i)},
                    {"doid", PayOrderRef(i)},
                    {"state", 2},
                    {"table", PayTableId(i)},
                    {"type", "wx"},
                    {"time", "2026-12-13 13:15:42"},
                    {"amt", "32"},
                    {"trid", "42000020261213" + std::to_string(100000 + i)},
                    {"payamt", "32"},
                    {"discount", "0"},
                    {"pay_wx", "32"}});
  }
  return list;
}

// Owns one run. The constructor prepares the folder; Execute starts the children, loads the queue,
// kills and restarts shoplink along the way, then tallies the book, the desk output and the
// platform's records.
class Run {
 public:
  // Each run gets its own temporary folder, a bus folder only this user can use, and a fresh demo
  // copy whose shoplink database is also placed at the home root.
  explicit Run(Options o) : o_(o) {
    char pattern[] = "/tmp/shoplink-reliability.XXXXXX";
    root_ = mkdtemp(pattern);
    home_ = root_ / "home";
    bus_ = root_ / "bus";
    fs::create_directories(bus_);
    fs::permissions(bus_, fs::perms::owner_all);
    fs::copy(std::string(ORVANTA_SOURCE) + "/examples/demo", home_, fs::copy_options::recursive);
    fs::copy_file(home_ / "shoplink" / "vuveri.db", home_ / "vuveri.db",
                  fs::copy_options::overwrite_existing);
  }
  // The children go in reverse of start order. The folder survives when a failure has set keep_.
  ~Run() {
    shoplink_.reset();
    desk_.reset();
    platform_.reset();
    if (!keep_) fs::remove_all(root_);
  }

  int Execute();

 private:
  Json Curl(const std::vector<std::string>& extra, const std::string& path) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "20"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port_) + path);
    const fs::path out = root_ / "curl.out";
    // The output file is appended to, so it is cleared before each call.
    fs::remove(out);
    auto r = orvanta::e2e::RunProgram({argv, {}, out, SIGKILL}, 30s);
    // A broken or empty reply becomes a discarded value, which Post and the loop detect through
    // is_object.
    return Json::parse(r.output, nullptr, false);
  }
  Json Records() { return Curl({}, "/admin/records"); }
  bool Post(const std::string& path, const Json& doc) {
    const fs::path file = root_ / "post.json";
    orvanta::platform::WriteFileAtomically(file, doc.dump());
    // As JSON: a form-encoded body is cut at 8 KB by the server.
    const Json answer =
        Curl({"-H", "Content-Type: application/json", "--data-binary", "@" + file.string()}, path);
    // Only an object whose integer status is 1 counts as accepted; anything else is printed to
    // stderr along with the path.
    if (answer.is_object() && answer.value("status", 0) == 1) return true;
    std::cerr << "platform-sim refused " << path << ": " << answer.dump() << "\n";
    return false;
  }
  void StartShoplink() {
    // Each start writes its own output file (shoplink1.out, shoplink2.out and so on), so a killed
    // shoplink's output is kept.
    shoplink_ = std::make_unique<ChildProcess>(ChildOptions{
        {Bin("shoplink"), std::to_string(desk_->Pid()), "--home", home_.string(), "--headless"},
        {{"ORVANTA_BUS", bus_.string()}, {"ORVANTA_SHOPLINK_TICK_MS", std::to_string(o_.tickMs)}},
        root_ / ("shoplink" + std::to_string(++starts_) + ".out"),
        SIGKILL});
  }
  // How far the queue is: orders confirmed, bills and payments answered.
  int Progress(const Json& r) const {
    // Sets count each id once however often the platform recorded it, so a confirm repeated after
    // a restart does not push progress past the real count.
    std::set<std::string> confirmed;
    for (const auto& c : r["confirms"]) confirmed.insert(c.value("id", ""));
    std::set<std::string> answered;
    for (const auto& b : r["bills"]) answered.insert(b.value("id", ""));
    for (const auto& c : r["cash"]) answered.insert(c.value("id", ""));
    return static_cast<int>(confirmed.size() + answered.size());
  }
  // Nothing is left that shoplink would still hand over: no payment waits, and an order still
  // listed has been refused (handed to a person).
  bool Drained(const Json& r) const {
    // A missing or unparsed record set is never treated as drained.
    if (!r.is_object()) return false;
    // A payment may stay pending only if shoplink logged giving it up. The log is scanned only
    // when some payment is pending.
    if (!r["pendingPayments"].empty()) {
      const std::set<std::string> leftOver = PaymentsLeftToAPerson();
      for (const auto& id : r["pendingPayments"]) {
        if (!leftOver.count(id.get<std::string>())) return false;
      }
    }
    std::set<std::string> refused;
    for (const auto& c : r["confirms"]) {
      // State is compared as the string "-1"; an order counts as refused if any confirm for it
      // carried that state.
      if (c.value("state", "") == "-1") refused.insert(c.value("id", ""));
    }
    for (const auto& id : r["pendingOrders"]) {
      if (!refused.count(id.get<std::string>())) return false;
    }
    return true;
  }

  // The ids behind each of shoplink's log lines "<marker><id>".
  std::set<std::string> LoggedIds(const std::string& marker) const {
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_ / "log", ec)) {
      const std::string log =
          orvanta::text::GbkToUtf8(orvanta::platform::ReadFile(entry.path()).value_or(""));
      // Each id runs from just after the marker to the next CR or LF, or to the end of the file
      // when there is neither. The set merges ids across files and restarts.
      for (std::size_t at = 0; (at = log.find(marker, at)) != std::string::npos;) {
        at += marker.size();
        ids.insert(log.substr(at, log.find_first_of("\r\n", at) - at));
      }
    }
    return ids;
  }
  // Payments shoplink gave up on (settled before a kill without the answer): its log says so.
  std::set<std::string> PaymentsLeftToAPerson() const {
    return LoggedIds("付款单未确认，不再重复结账...");
  }

  Options o_;
  fs::path root_, home_, bus_;
  int port_ = 0;
  int starts_ = 0;
  bool keep_ = false;
  std::unique_ptr<ChildProcess> platform_, desk_, shoplink_;
};

int Run::Execute() {
  // Port 0 lets platform-sim pick a free port and write it to the port file. --quiet is harmless
  // here because nothing counts its request lines.
  platform_ = std::make_unique<ChildProcess>(
      ChildOptions{{Bin("platform-sim"), "--port", "0", "--port-file", (root_ / "ps.port").string(),
                    "--store", "S1", "--key", "K", "--quiet"},
                   {},
                   root_ / "platform-sim.out",
                   SIGKILL});
  // Waits up to 100 × 50 ms = 5 s for the port file.
  for (int i = 0; i < 100 && !fs::exists(root_ / "ps.port"); ++i) std::this_thread::sleep_for(50ms);
  port_ = std::atoi(orvanta::platform::ReadFile(root_ / "ps.port").value_or("0").c_str());
  if (port_ <= 0) {
    std::cerr << "platform-sim did not start\n" << platform_->Output();
    return 1;
  }
  // Beside the store, key and URL, this ini also sets DCKT=1; binary mode keeps the CRLF ends.
  std::ofstream(home_ / "radaru.ini", std::ios::binary)
      << "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K\r\nDCKT=1\r\nIWAPIURL=http://127.0.0.1:" << port_
      << "/Api/\r\n";
  // The desk keeps its consumption book in book.tsv under the root, which is read back after the
  // run.
  desk_ = std::make_unique<ChildProcess>(ChildOptions{
      {Bin("frontdesk-sim"), "--home", home_.string(), "--book", (root_ / "book.tsv").string()},
      {{"ORVANTA_BUS", bus_.string()}},
      root_ / "frontdesk-sim.out",
      SIGKILL});
  for (int i = 0; i < 100 && !orvanta::platform::IsBusHandleAlive(desk_->Pid(), bus_); ++i) {
    std::this_thread::sleep_for(50ms);
  }

  // Orders and payments are loaded before the fault rate is set. Any refusal keeps the folder and
  // ends the run with 1.
  if (!Post("/admin/orders", Orders(o_)) || !Post("/admin/payments", Payments(o_)) ||
      !Post("/admin/fault", {{"mode", "fail"}, {"rate", o_.failRate}})) {
    keep_ = true;
    return 1;
  }
  const int total = o_.orders + o_.bills + o_.payments;
  std::cout << "queued: " << o_.orders << " orders, " << o_.bills << " bill requests, "
            << o_.payments << " payments; platform failing " << o_.failRate * 100
            << "% of calls; tick every " << o_.tickMs << " ms" << std::endl;

  // The clock starts just before shoplink's first start, so setup and loading are not counted.
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  StartShoplink();
  int kills = 0;
  Json records;
  bool drained = false;
  // Each pass polls the records every 250 ms; an unreadable reply skips the pass.
  while (seconds() < o_.timeoutS) {
    std::this_thread::sleep_for(250ms);
    records = Records();
    if (!records.is_object()) continue;
    const int progress = Progress(records);
    // Kill k + 1 comes once progress reaches total·(k + 1)/(kills + 1), rounded down. With 900
    // items and 2 kills, that is at 300 and then at 600.
    if (kills < o_.kills && progress >= total * (kills + 1) / (o_.kills + 1)) {
      shoplink_->Signal(SIGKILL);
      // Finish runs before the restart, so the old process is done with before a new one starts on
      // the same home and bus.
      shoplink_->Finish();
      ++kills;
      std::cout << "  " << seconds() << " s: shoplink killed (SIGKILL) at " << progress << "/"
                << total << ", restarted" << std::endl;
      StartShoplink();
      continue;
    }
    // Draining is judged only after every planned kill. If the queue settles before the last kill
    // threshold is reached, the loop runs until the time-out.
    if (kills == o_.kills && Drained(records)) {
      drained = true;
      break;
    }
  }
  // Taken before the shutdown below, so the drain time excludes closing.
  const double drainSeconds = seconds();
  orvanta::platform::PostBusMessage(shoplink_->Pid(), {orvanta::platform::kMsgClose, 0, 0}, bus_);
  shoplink_->WaitFor(20s);
  shoplink_->Finish();
  // The desk gets SIGINT and up to 10 s before Finish; its book and output are read only after
  // this.
  desk_->Signal(SIGINT);
  desk_->WaitFor(10s);
  desk_->Finish();
  // A final reading replaces the last polled one when it parses; otherwise the polled one is kept.
  if (Json last = Records(); last.is_object()) records = last;
  if (!records.is_object()) {
    std::cerr << "platform-sim gave no records\n" << platform_->Output();
    keep_ = true;
    return 1;
  }

  // The book: one line a dish, field 15 the order's stamp.
  std::map<std::string, int> booked;
  // A missing book reads as empty, so every order then counts as missing.
  std::istringstream book(orvanta::platform::ReadFile(root_ / "book.tsv").value_or(""));
  for (std::string line; std::getline(book, line);) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
      fields.push_back(line.substr(at, tab - at));
    }
    fields.push_back(line.substr(at));
    // Lines with fewer than 15 tab-separated fields are skipped. Trailing spaces are trimmed from
    // the stamp so it can match OrderStamp.
    if (fields.size() >= 15) {
      std::string stamp = fields[14];
      while (!stamp.empty() && stamp.back() == ' ') stamp.pop_back();
      ++booked[stamp];
    }
  }
  int once = 0, twice = 0, lost = 0;
  std::vector<std::string> faults;
  for (int i = 0; i < o_.orders; ++i) {
    // count is checked first, so operator[] adds no entries for stamps that are absent.
    const int n = booked.count(OrderStamp(i)) ? booked[OrderStamp(i)] : 0;
    if (n == 1) ++once;
    if (n > 1) {
      ++twice;
      faults.push_back(OrderId(i) + " booked " + std::to_string(n) + " times");
    }
    if (n == 0) {
      ++lost;
      faults.push_back(OrderId(i) + " not in the book");
    }
  }
  std::map<std::string, std::string> confirmState;  // the last state the platform heard
  // A later confirm for the same id overwrites an earlier one, in record order.
  for (const auto& c : records["confirms"]) confirmState[c.value("id", "")] = c.value("state", "");
  int confirmed = 0, refused = 0;
  for (int i = 0; i < o_.orders; ++i) {
    const std::string s = confirmState.count(OrderId(i)) ? confirmState[OrderId(i)] : "";
    // Each comparison adds 0 or 1.
    confirmed += s == "2";
    refused += s == "-1";
  }

  // Settlements the front desk received, counted by the order reference leading each one.
  std::map<std::string, int> settled;
  const std::string deskOut = desk_->Output();
  // at + 2 skips "| ", so the eight characters taken are the whole reference, such as D1000003. at
  // advances by one so every occurrence is found.
  for (std::size_t at = 0; (at = deskOut.find("| D1", at)) != std::string::npos; ++at) {
    settled[deskOut.substr(at + 2, 8)]++;
  }
  std::map<std::string, int> cash;
  for (const auto& c : records["cash"]) cash[c.value("id", "")]++;
  int paidOnce = 0, paidTwice = 0, paidNever = 0, reportedOnce = 0;
  for (int i = 0; i < o_.payments; ++i) {
    const int n = settled.count(PayOrderRef(i)) ? settled[PayOrderRef(i)] : 0;
    paidOnce += n == 1;
    paidTwice += n > 1;
    paidNever += n == 0;
    if (n != 1) faults.push_back(PayId(i) + " settled " + std::to_string(n) + " times");
    // Counts a payment once it appears in cash at all, however many times it appears.
    reportedOnce += cash.count(PayId(i)) ? 1 : 0;
  }
  std::map<std::string, std::string> billState;
  for (const auto& b : records["bills"]) billState[b.value("id", "")] = b.value("state", "");
  int billsWith = 0, billsEmpty = 0, billsMissing = 0;
  // State "1" means a bill was delivered, "-1" that the request was answered without one, and no
  // record at all counts as missing.
  for (int i = 0; i < o_.bills; ++i) {
    const std::string s = billState.count(BillId(i)) ? billState[BillId(i)] : "";
    billsWith += s == "1";
    billsEmpty += s == "-1";
    billsMissing += s.empty();
    if (s.empty()) faults.push_back(BillId(i) + " no bill delivered");
  }

  std::cout << "drained: " << (drained ? "yes" : "NO (time-out)") << " in " << drainSeconds
            << " s (" << starts_ << " shoplink starts, " << kills << " SIGKILLs)\n"
            << "orders in the book: " << once << " exactly once, " << twice << " more than once, "
            << lost << " missing (of " << o_.orders << ")\n"
            << "orders the platform heard: " << confirmed << " confirmed (2), " << refused
            << " refused (-1, left to a person)\n"
            << "payments settled at the front desk: " << paidOnce << " exactly once, " << paidTwice
            << " more than once, " << paidNever
            << " never; reported to the platform: " << reportedOnce
            << ", left to a person: " << PaymentsLeftToAPerson().size() << " (of " << o_.payments
            << ")\n"
            << "bills delivered: " << billsWith << " with a bill, " << billsEmpty
            << " without one, " << billsMissing << " missing (of " << o_.bills << ")\n";
  // The two markers split the requests a kill interrupted by how the restarted shoplink settled
  // them; each set counts an id once.
  std::cout << "requests a kill interrupted, settled after the restart: "
            << LoggedIds("上次退出前已送前台，应答已到...").size() << " by the answer left behind, "
            << LoggedIds("上次退出前未送前台，重新处理...").size()
            << " sent again (never written)\n";
  // At most the first 20 faults are listed, in the order found: orders, then payments, then bills.
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) std::cout << "  " << faults[i] << "\n";
  // Refused orders and bills answered without one still pass; a failing run keeps its folder.
  const bool ok = drained && once == o_.orders && paidOnce == o_.payments &&
                  reportedOnce == o_.payments && billsMissing == 0;
  if (!ok) {
    keep_ = true;
    std::cout << "FAULT: the run is kept in " << root_ << "\n";
  }
  std::cout << (ok ? "result: every order booked once, every payment settled once, every bill "
                     "delivered\n"
                   : "result: FAULT\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Options come as flag and value pairs. An unknown flag is skipped together with its value, a
  // trailing flag without a value is ignored, and a value that is not a number makes stoi or stod
  // throw.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const std::string v = argv[i + 1];
    if (a == "--orders") o.orders = std::stoi(v);
    if (a == "--bills") o.bills = std::stoi(v);
    if (a == "--payments") o.payments = std::stoi(v);
    if (a == "--fail-rate") o.failRate = std::stod(v);
    if (a == "--kills") o.kills = std::stoi(v);
    if (a == "--tick-ms") o.tickMs = std::stoi(v);
    if (a == "--timeout") o.timeoutS = std::stoi(v);
  }
  // With bills capped at orders, each bill's i % o.orders is simply i. Zero orders means zero
  // bills, so that modulo never runs with a divisor of zero.
  o.bills = std::min(o.bills, o.orders);
  return Run(o).Execute();
}
