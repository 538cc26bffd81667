// Adversarial driver for shoplink: a broken or hostile online platform (platform-sim answering
// set documents) against the real shoplink, frontdesk-sim as the front desk, a fresh copy of the
// demo restaurant per attack. While each attack runs, a well-behaved order, a bill request and a
// paid request wait at the platform. Printed per attack: how often the platform was asked for its
// order list (one request a tick), shoplink's resident memory, the bytes its log grew by, whether
// the well-behaved requests were handled once the platform behaves again (at once for attack 7,
// whose order list stays the book's), how long a WM_CLOSE took, and whether shoplink still runs.
// Attack 8 also prints, from frontdesk-sim's transcript, what the front desk did with each payment
// (the table it settled, or its refusal), whether `cash_post_cash` went only to the settled ones,
// and how often a refused payment was sent to the front desk (once is right).
//
//   shoplink_attacks [--bin DIR] [--demo DIR] [--platform-port N] [--seconds N] [--tick-ms N]
//                    [--size-kib N] [--keep] [--attack 5|6|7|8 ...]
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shoplink_rig.h"
#include "text/lines.h"

using namespace orvanta::bench;
using namespace std::chrono_literals;

namespace {

struct Options {
  RigOptions rig{ORVANTA_BIN, std::filesystem::path(ORVANTA_SOURCE) / "examples" / "demo", 0, 1000};
  std::chrono::seconds duration{20};
  std::size_t sizeKib = 0;  // 0: each attack's own
  std::set<int> only;
};

// An answer of about `bytes` bytes: the prefix, `element` repeated with commas, "]}".
std::string ListAnswer(std::size_t bytes, const std::string& prefix, const std::string& element) {
  std::string text = prefix;
  text.reserve(bytes);
  while (text.size() + element.size() + 3 <= bytes) {
    if (text.size() > prefix.size()) text += ',';
    text += element;
  }
  return text + "]}";
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

struct Attack {
  int number;
  const char* summary;
  std::size_t defaultKib;
  // Sets the platform up against the running shoplink; returns a line saying what it did.
  std::string (*arm)(ShoplinkRig& rig, std::size_t kib);
};

std::string QuadraticList(ShoplinkRig& rig, std::size_t kib) {
  rig.SetAnswer("do_get_list", ListAnswer(kib * 1024, R"({"status":1,"list":[],"junk":[)", "{}"));
  return "do_get_list answers " + std::to_string(kib) + " KiB of empty objects";
}

std::string ListOfZeros(ShoplinkRig& rig, std::size_t kib) {
  rig.SetAnswer("do_get_list", ListAnswer(kib * 1024, R"({"status":1,"list":[)", "0"));
  return "do_get_list answers a list of " + std::to_string(kib) + " KiB of zeros";
}

std::string UnreadableOrder(ShoplinkRig& rig, std::size_t) {
  nlohmann::json unreadable = DemoOrder("20261213000099");
  unreadable["pscount"] = {1, 2};
  rig.AddOrders(nlohmann::json::array({unreadable}));
  return "order 20261213000099 with \"pscount\":[1,2] listed before the well-behaved order";
}

// A payment attack 8 follows to the front desk. `label` is how the front desk names its table.
struct WatchedPayment {
  std::string id, doid, table, label;
};

// The well-behaved payment: the guests of the well-behaved order (table 0103, A03) pay their bill.
// It is listed once that order is confirmed, as a guest can only pay what the front desk booked.
nlohmann::json WellBehavedPayment() {
  nlohmann::json payment = PaidRequest("P1");
  payment["table"] = "0103";
  return payment;
}

// Order numbers of four Chinese characters (8 bytes in GBK), one for a table the demo does not
// have; and the well-behaved payment.
const std::vector<WatchedPayment>& WatchedPayments() {
  static const std::vector<WatchedPayment> payments = {
      {"P8", "单号甲乙", "0102", "A02"},
      {"P9", "单号丙丁", "0199", ""},
      {"P1", WellBehavedPayment()["doid"].get<std::string>(),
       WellBehavedPayment()["table"].get<std::string>(), "A03"},
  };
  return payments;
}

std::string ChineseOrderNumbers(ShoplinkRig& rig, std::size_t) {
  // Guests at A02 order first, so the front desk has a bill there to settle.
  const std::string seating = "20261213000102";
  nlohmann::json order = DemoOrder(seating);
  order["table"] = "A02";
  rig.AddOrders(nlohmann::json::array({order}));
  for (const auto until = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(250ms)) {
    const nlohmann::json records = rig.Records();
    if (records.is_object() && records["pendingOrders"].empty()) break;
  }
  nlohmann::json payments = nlohmann::json::array();
  for (const WatchedPayment& watched : WatchedPayments()) {
    if (watched.id == "P1") continue;  // the driver's own
    nlohmann::json payment = PaidRequest(watched.id);
    payment["doid"] = watched.doid;
    payment["table"] = watched.table;
    payments.push_back(payment);
  }
  rig.AddPayments(payments);
  return "order " + seating +
         " placed at A02, then payments P8 (order 单号甲乙, table 0102) and P9 (order 单号丙丁, "
         "table 0199, not in the demo)";
}

const std::vector<Attack>& Attacks() {
  static const std::vector<Attack> attacks = {
      {5, "an order list of empty objects (a slow parse)", 8192, QuadraticList},
      {6, "an order list of zeros (a log line per element)", 512, ListOfZeros},
      {7, "an order the bridge cannot read (its guests a list)", 0, UnreadableOrder},
      {8, "payments with Chinese order numbers, one the front desk refuses", 0,
       ChineseOrderNumbers},
  };
  return attacks;
}

// One command file frontdesk-sim was handed and its answer, as its transcript shows them.
struct Exchange {
  std::vector<std::string> command, answer;
};

std::vector<Exchange> Exchanges(const std::string& transcript) {
  std::vector<Exchange> exchanges;
  std::vector<std::string>* part = nullptr;
  for (const std::string& line : orvanta::text::SplitLinesCopy(transcript)) {
    if (line == "  T1.TXT") {
      part = &exchanges.emplace_back().command;
    } else if (line == "  R1.TXT" && part != nullptr) {
      part = &exchanges.back().answer;
    } else if (part != nullptr && line.rfind("    | ", 0) == 0) {
      part->push_back(line.substr(6));
    } else {
      part = nullptr;
    }
  }
  return exchanges;
}

// What the front desk did with each payment of attack 8, against what the platform heard.
void PrintSettlements(ShoplinkRig& rig, const std::set<std::string>& cash, double seconds) {
  const std::vector<Exchange> exchanges = Exchanges(rig.DeskOutput());
  const std::string log = rig.LogText();
  bool postedOnlySettled = true;
  for (const WatchedPayment& watched : WatchedPayments()) {
    int sent = 0;
    std::string said = "no answer";
    bool settled = false;
    for (const Exchange& e : exchanges) {
      if (e.command.size() < 2 || e.command[0].rfind("DCJZ", 0) != 0 ||
          e.command[1].rfind(watched.doid, 0) != 0) {
        continue;
      }
      ++sent;
      if (e.answer.size() < 2) continue;
      settled = e.answer[1].find("成功") != std::string::npos;
      said = e.answer[1];
      const std::string detail = e.answer.size() > 2 ? e.answer[2] : "";
      const std::size_t open = detail.find("桌台["), close = detail.find(']', open);
      if (settled && open != std::string::npos && close != std::string::npos) {
        const std::string table = detail.substr(open + 7, close - open - 7);  // "桌台[": 7 bytes
        said += ", table " + table +
                (table == watched.label ? " (its own)" : " (NOT its table " + watched.label + ")");
      }
    }
    const bool posted = cash.count(watched.id) > 0;
    postedOnlySettled = postedOnlySettled && posted == settled;
    std::printf("   payment %s (order %s, table %s): front desk: %s; cash_post_cash %s\n",
                watched.id.c_str(), watched.doid.c_str(), watched.table.c_str(), said.c_str(),
                posted ? "posted" : "not posted");
    if (!settled) {
      const std::string refusedLine = "结账失败，不报网上付款..." + watched.id;
      int lines = 0;
      for (std::size_t at = 0; (at = log.find(refusedLine, at)) != std::string::npos; ++at) ++lines;
      std::printf(
          "     refused: sent to the front desk %d time(s) in %.0f s (once is right), %d log "
          "line(s) say so\n",
          sent, seconds, lines);
    } else if (sent != 1) {
      std::printf("     sent to the front desk %d times\n", sent);
    }
  }
  std::printf("   cash_post_cash only for the payments the front desk settled: %s\n",
              postedOnlySettled ? "yes" : "NO");
}

// The last state the platform heard for each order, and how many confirmations it got.
struct Heard {
  std::string state;
  int times = 0;
};

void Run(const Attack& attack, const Options& o) {
  std::printf("== attack %d: %s\n", attack.number, attack.summary);
  std::fflush(stdout);
  RigOptions options = o.rig;
  options.deskTranscript = attack.number == 8;
  ShoplinkRig rig(options);
  rig.StartShoplink();
  std::this_thread::sleep_for(1500ms);  // the first tick, with nothing to do
  const double rssBefore = rig.RssMb();
  const auto logBefore = rig.LogBytes();
  const int listsBefore = rig.Served("do_get_list");

  const std::string did = attack.arm(rig, o.sizeKib ? o.sizeKib : attack.defaultKib);
  rig.AddOrders(nlohmann::json::array({DemoOrder("20261213000126")}));
  nlohmann::json bill = PaidRequest("B1");
  bill["state"] = 0;
  bill["table"] = "0103";
  rig.AddPayments(nlohmann::json::array({bill}));
  bool paymentListed = false;
  // Lists the well-behaved payment once its order is confirmed; true when it did so now.
  const auto listPaymentOnceOrdered = [&](const nlohmann::json& records) {
    if (paymentListed || !records.is_object()) return false;
    for (const auto& c : records["confirms"]) {
      if (c.value("id", "") == "20261213000126" && c.value("state", "") == "2") {
        paymentListed = rig.AddPayments(nlohmann::json::array({WellBehavedPayment()}));
        return paymentListed;
      }
    }
    return false;
  };

  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < o.duration) {
    std::this_thread::sleep_for(250ms);
    if (rig.Alive()) listPaymentOnceOrdered(rig.Records());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool alive = rig.Alive();
  const double peak = alive ? rig.PeakRssMb() : 0;
  const double rssAfter = alive ? rig.RssMb() : 0;
  const int lists = rig.Served("do_get_list") - listsBefore;
  const double written = double(rig.LogBytes()) - double(logBefore);
  // The platform behaves again: the order list is the book's, the well-behaved order on it.
  rig.SetAnswer("do_get_list", "");
  nlohmann::json records;
  // Attack 7's unreadable order and the payment the front desk refuses in attack 8 stay listed.
  const auto settled = [&](const nlohmann::json& r) {
    return paymentListed && r.is_object() &&
           r["pendingOrders"].size() <= (attack.number == 7 ? 1u : 0u) &&
           r["pendingPayments"].size() <= (attack.number == 8 ? 1u : 0u);
  };
  const auto restored = std::chrono::steady_clock::now();
  while (alive) {
    records = rig.Records();
    // Records read before the payment was listed do not show it yet.
    const bool justListed = listPaymentOnceOrdered(records);
    if ((!justListed && settled(records)) || std::chrono::steady_clock::now() - restored > 10s)
      break;
    std::this_thread::sleep_for(250ms);
  }
  const double settleSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - restored).count();
  const auto stopped = alive ? rig.Close(10s) : std::nullopt;

  std::map<std::string, Heard> heard;
  std::set<std::string> bills, cash;
  if (records.is_object()) {
    for (const auto& c : records["confirms"]) {
      Heard& h = heard[c.value("id", "")];
      h.state = c.value("state", "");
      ++h.times;
    }
    for (const auto& b : records["bills"]) bills.insert(b.value("id", ""));
    for (const auto& c : records["cash"]) cash.insert(c.value("id", ""));
  }
  const std::string log = rig.LogText();
  int unreadableLines = 0;
  for (std::size_t at = 0; (at = log.find("20261213000099", at)) != std::string::npos; ++at) {
    ++unreadableLines;
  }

  std::printf("   %s\n", did.c_str());
  std::printf("   order list asked %d times in %.0f s (tick %d ms)\n", lists, seconds,
              o.rig.tickMs);
  if (alive) {
    std::printf("   resident memory: %.1f MB before, peak %.1f MB, %.1f MB after\n", rssBefore,
                peak, rssAfter);
  }
  std::printf("   log written: %.2f MB (%.2f MB/min)\n", Mb(written), Mb(written) * 60 / seconds);
  const Heard good = heard["20261213000126"];
  std::printf(
      "   well-behaved requests, %.1f s after the platform behaves again: order %s, bill %s, "
      "payment %s\n",
      settleSeconds, good.state == "2" ? "confirmed" : "NOT confirmed",
      bills.count("B1") ? "delivered" : "NOT delivered",
      cash.count("P1") ? "reported" : "NOT reported");
  if (attack.number == 7) {
    const Heard bad = heard["20261213000099"];
    std::printf(
        "   unreadable order: told to the platform %d time(s) (state %s), %d log line(s) name it\n",
        bad.times, bad.state.empty() ? "none" : bad.state.c_str(), unreadableLines);
  }
  if (attack.number == 8) PrintSettlements(rig, cash, seconds + settleSeconds);
  if (stopped) {
    std::printf("   WM_CLOSE: ended in %lld ms\n", static_cast<long long>(stopped->count()));
  } else if (alive) {
    std::printf("   WM_CLOSE: NOT ended within 10 s (killed)\n");
  }
  std::printf("   shoplink running at the end of the attack: %s\n", alive ? "yes" : "NO");
  if (o.rig.keep) std::printf("   kept: %s\n", rig.Root().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return std::string(i + 1 < argc ? argv[++i] : ""); };
    if (a == "--bin") {
      o.rig.bin = std::filesystem::absolute(next());
    } else if (a == "--demo") {
      o.rig.demo = std::filesystem::absolute(next());
    } else if (a == "--platform-port") {
      o.rig.platformPort = std::stoi(next());
    } else if (a == "--seconds") {
      o.duration = std::chrono::seconds(std::stoi(next()));
    } else if (a == "--tick-ms") {
      o.rig.tickMs = std::stoi(next());
    } else if (a == "--size-kib") {
      o.sizeKib = std::stoul(next());
    } else if (a == "--keep") {
      o.rig.keep = true;
    } else if (a == "--attack") {
      o.only.insert(std::stoi(next()));
    } else {
      std::cerr << "usage: shoplink_attacks [--bin DIR] [--demo DIR] [--platform-port N] "
                   "[--seconds N] [--tick-ms N] [--size-kib N] [--keep] [--attack 5|6|7|8 ...]\n";
      return 2;
    }
  }
  for (const Attack& attack : Attacks()) {
    if (!o.only.empty() && !o.only.count(attack.number)) continue;
    try {
      Run(attack, o);
    } catch (const std::exception& e) {
      std::printf("   failed: %s\n", e.what());
    }
  }
  return 0;
}
