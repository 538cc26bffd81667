// Load driver for dish ordering: devices each open a table of the demo restaurant and place orders
// of 5 lines (tastes, extra units, a weighed dish, set meals with their choices) through the real
// gateway and frontdesk-sim; a share of the orders is sent a second time as after a time-out (the
// device gives up waiting, reconnects and sends the same order, same order numbers, again).
// Afterwards it checks that frontdesk-sim's book holds exactly the lines of the accepted orders,
// none lost and none twice, that the registry's counters and lost lists are right, and prints the
// gateway's resident memory at the start and the end.
//
//   ordering_load [--bin DIR] [--demo DIR] [--devices 16] [--orders 200] [--resend 10]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device_connection.h"
#include "device_request.h"
#include "order_words.h"
#include "restaurant_run.h"
#include "waiterhub/registry/mobile_mgr.h"

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::filesystem::path bin = "build/bin";
  std::filesystem::path demo = "examples/demo";
  int devices = 16;
  int orders = 200;
  int resendPercent = 10;
};

// A dish word of the demo restaurant and the line the front desk books for it (UTF-8).
struct Dish {
  const char* word;
  const char* code;
  const char* quantity;
  const char* tastes;
  const char* unit;
};

struct OrderPattern {
  bool setMeal;  // the first dish is a set meal, the others its choices
  std::vector<Dish> dishes;
};

// Two orders of 5 lines each, taken in turn: plain dishes with a taste, extra units and a weighed
// dish; and a set meal with its four choices.
const std::vector<OrderPattern> kOrders = {
    {false,
     {{"02001:t=001", "02001", "1", "不辣", "份"},
      {"02009:u=半只", "02009", "1", "", "半只"},
      {"05001x2", "05001", "2", "", "碗"},
      {"03001x1.5", "03001", "1.5", "", "斤"},
      {"07001:u=箱:t=016", "07001", "1", "加冰", "箱"}}},
    {true,
     {{"09001", "09001", "1", "", "份"},
      {"02002", "02002", "1", "", "份"},
      {"05001", "05001", "1", "", "碗"},
      {"04005", "04005", "1", "", "碗"},
      {"08002", "08002", "1", "", "瓶"}}},
};

std::string LineKey(const std::string& table, const Dish& d) {
  return table + "|" + d.code + "|" + d.quantity + "|" + d.tastes + "|" + d.unit;
}

std::string DeviceUid(int d) { return "ORDERLOAD" + std::to_string(d); }

// The demo's tables 0101-0116 and 0201-0208.
std::string TableOf(int d) {
  char table[24];  // room for any two ints: the compiler cannot see that both have two digits
  std::snprintf(table, sizeof table, "%02d%02d", d < 16 ? 1 : 2, d < 16 ? d + 1 : d - 15);
  return table;
}

struct Totals {
  std::atomic<long> sent{0}, resent{0}, placed{0}, alreadyPlaced{0}, refused{0}, unanswered{0};
  std::mutex mutex;
  std::multiset<std::string> expected;  // the lines of the accepted orders
  std::vector<double> latenciesMs;
};

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

class Device {
 public:
  Device(int index, int port) : index_(index), port_(port) {}

  void Run(const Options& o, Totals& totals) {
    if (!Connect()) {
      totals.unanswered += o.orders;
      return;
    }
    devclient::DeviceRequest open;
    open.uid = DeviceUid(index_);
    open.cmd = "opendesk";
    for (const char* word : {"001", "desk=(TABLE,4,001)"}) {
      devclient::Field field;
      std::string error;
      std::string text = word;
      if (const auto at = text.find("TABLE"); at != std::string::npos) {
        text.replace(at, 5, TableOf(index_));
      }
      devclient::ParseFieldWord(text, static_cast<int>(open.fields.size()) + 1, &field, &error);
      open.fields.push_back(field);
    }
    if (!Ask(devclient::BuildRequest(open, devclient::Encoding::Gbk))) {
      totals.unanswered += o.orders;
      return;
    }
    long long next = 1;
    std::vector<double> latencies;
    for (int i = 0; i < o.orders; ++i) {
      const OrderPattern& pattern = kOrders[(index_ + i) % kOrders.size()];
      const std::vector<Dish>& dishes = pattern.dishes;
      std::vector<std::string> words = {"order", TableOf(index_), "001"};
      std::string set;
      for (const Dish& d : dishes) {
        // A set meal is one word: the set and its choices after "/".
        if (pattern.setMeal) {
          set += (set.empty() ? "" : "/") + std::string(d.word);
        } else {
          words.push_back(d.word);
        }
      }
      if (!set.empty()) words.push_back(set);
      devclient::DeviceRequest request;
      request.uid = DeviceUid(index_);
      std::string error;
      long long after = next;
      devclient::BuildOrderRequest(words, &after, &request, &error);
      const std::string bytes = devclient::BuildRequest(request, devclient::Encoding::Gbk);

      const auto start = Clock::now();
      ++totals.sent;
      // Evenly spread: the orders where the running share of resends goes up by one.
      if (((i + 1 + index_) * o.resendPercent) / 100 != ((i + index_) * o.resendPercent) / 100) {
        // The device gives up waiting: it drops the connection and sends the same order again.
        ++totals.resent;
        connection_.Send(bytes);
        connection_.Close();
        if (!Connect()) break;
      }
      if (!Ask(bytes)) {
        ++totals.unanswered;
        if (!Connect()) break;
        continue;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (Contains(answer_, "errorflag")) {
        ++totals.refused;
        std::lock_guard lock(totals.mutex);
        std::cerr << "refused: " << answer_ << "\n";
        continue;
      }
      if (Contains(answer_, "\xB4\xCB\xB5\xA5\xD2\xD1\xCC\xE1\xBD\xBB\xB9\xFD")) {  // 此单已提交过
        ++totals.alreadyPlaced;
      } else {
        ++totals.placed;
      }
      next = after;
      std::lock_guard lock(totals.mutex);
      for (const Dish& d : dishes) totals.expected.insert(LineKey(TableOf(index_), d));
    }
    std::lock_guard lock(totals.mutex);
    totals.latenciesMs.insert(totals.latenciesMs.end(), latencies.begin(), latencies.end());
  }

 private:
  bool Connect() {
    connection_.Close();
    return connection_.Connect("127.0.0.1", port_, std::chrono::seconds(10)).empty();
  }

  bool Ask(const std::string& bytes) {
    if (!connection_.Send(bytes)) return false;
    auto answer = connection_.ReadAnswer(false, std::chrono::seconds(120));
    if (!answer) return false;
    answer_ = *answer;
    return true;
  }

  int index_;
  int port_;
  devclient::DeviceConnection connection_;
  std::string answer_;  // GBK
};

// The book's lines as keys: table, code, quantity left, tastes, unit (the book is UTF-8, tabs
// between table, line id, code, name, ordered, cancelled, free, unit, price, charge, tastes, ...).
std::multiset<std::string> BookedLines(const std::string& book, std::size_t* lines) {
  std::multiset<std::string> keys;
  std::istringstream in(book);
  *lines = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() < 11) continue;
    ++*lines;
    keys.insert(f[0] + "|" + f[2] + "|" + f[4] + "|" + f[10] + "|" + f[7]);
  }
  return keys;
}

std::size_t Missing(const std::multiset<std::string>& want,
                    const std::multiset<std::string>& have) {
  std::vector<std::string> out;
  std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(out));
  return out.size();
}

int Usage() {
  std::cerr << "usage: ordering_load [--bin DIR] [--demo DIR] [--devices N] [--orders M] "
               "[--resend PERCENT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--bin")
      o.bin = v;
    else if (a == "--demo")
      o.demo = v;
    else if (a == "--devices")
      o.devices = std::stoi(v);
    else if (a == "--orders")
      o.orders = std::stoi(v);
    else if (a == "--resend")
      o.resendPercent = std::stoi(v);
    else
      return Usage();
  }
  if (o.devices < 1 || o.devices > 24 || o.orders < 1) return Usage();

  std::vector<std::string> uids;
  for (int d = 0; d < o.devices; ++d) uids.push_back(DeviceUid(d));
  try {
    bench::RestaurantRun run(o.bin, o.demo, uids);
    const double rssStart = run.GatewayRssMb();
    Totals totals;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Device>> devices;
    for (int d = 0; d < o.devices; ++d) {
      devices.push_back(std::make_unique<Device>(d, run.Port()));
      threads.emplace_back([&, d] { devices[d]->Run(o, totals); });
    }
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rssEnd = run.GatewayRssMb();
    const bool stopped = run.Stop();

    std::size_t bookLines = 0;
    const std::multiset<std::string> booked = BookedLines(run.BookText(), &bookLines);
    const std::size_t lost = Missing(totals.expected, booked);
    const std::size_t extra = Missing(booked, totals.expected);

    waiterhub::registry::TMobileMgr registry(run.Home(), 0);
    registry.Load();
    int countersRight = 0;
    for (int d = 0; d < o.devices; ++d) {
      if (registry.SetIndexOfID(DeviceUid(d)) < 0) continue;
      const waiterhub::registry::Mobile device = registry.At(registry.Selected());
      const long long lines = 5LL * o.orders;
      if (device.DishCount == lines + 1 && device.LostDishID.empty()) ++countersRight;
    }

    std::vector<double>& lat = totals.latenciesMs;
    std::sort(lat.begin(), lat.end());
    auto pct = [&](double p) {
      return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, std::size_t(p * lat.size()))];
    };
    std::printf("%d devices x %d orders of 5 lines, %ld sent again as after a time-out\n",
                o.devices, o.orders, totals.resent.load());
    std::printf(
        "answers: %ld placed, %ld answered as placed before (resent), %ld refused, "
        "%ld unanswered\n",
        totals.placed.load(), totals.alreadyPlaced.load(), totals.refused.load(),
        totals.unanswered.load());
    std::printf(
        "book: %zu lines for %zu accepted lines; lost %zu, booked twice or unexpected %zu\n",
        bookLines, totals.expected.size(), lost, extra);
    std::printf("registry: %d of %d devices with counter %d and no lost numbers\n", countersRight,
                o.devices, 5 * o.orders + 1);
    std::printf("gateway resident memory: %.1f MB at the start, %.1f MB at the end\n", rssStart,
                rssEnd);
    std::printf("%.0f orders/s, latency median %.1f ms, p99 %.1f ms, %.1f s in all%s\n",
                totals.sent / seconds, pct(0.5), pct(0.99), seconds,
                stopped ? "" : " (frontdesk-sim did not stop by itself)");
    const bool ok = totals.refused == 0 && totals.unanswered == 0 && lost == 0 && extra == 0 &&
                    bookLines == totals.expected.size() && countersRight == o.devices &&
                    totals.placed + totals.alreadyPlaced == static_cast<long>(o.devices) * o.orders;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "ordering_load: " << e.what() << "\n";
    return 1;
  }
}
