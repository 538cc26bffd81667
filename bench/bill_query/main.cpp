// The bill query, measured:
//  1. in the gateway alone: the bill reader's time for a bill of 200 dish lines (menus of the
//     demo's dishes and of 20,000 dishes) against the time to read that R-file from disk;
//  2. with --bin: the median deskdetail round trip of a table of 200 dish lines, the device on
//     TCP, the real waiterhub and frontdesk-sim printing the bill from its consumption book.
// Medians of one run, and their ratio.
//
//   bench_bill_query [--bin DIR] [--demo DIR] [--runs 300] [--trips 30] [--show]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "device_connection.h"
#include "exchange/command_files.h"
#include "restaurant_run.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"
#include "waiterhub/commands/bill_text.h"

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

// The number of dish lines both in the printed bill and in the order sent to the table.
constexpr int kBillLines = 200;

// An empty `bin` skips the round-trip measurement; `runs` counts reader timings, `trips`
// deskdetail requests.
struct Options {
  std::filesystem::path bin;
  std::filesystem::path demo = "examples/demo";
  int runs = 300;
  int trips = 30;
  bool show = false;  // print the start of the bill answer
};

// Takes a copy and sorts it; for an even count it returns the upper of the two middle values (4
// values give index 2), and 0 when there are none.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Calls `work` `runs` times, timing each call on the steady clock in microseconds, and returns the
// median.
template <class Work>
double MedianMicros(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return Median(times);
}

// Pads on the right to `width` bytes; longer text is kept whole, not cut.
std::string Pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A printed bill of 200 dish lines of `menu`'s plain dishes, as the front desk lays it out.
std::vector<std::string> PrintedBill(catalogue::TMenuList& menu) {
  // A "ZDCX" line and a summary line come before the dish lines, all in GBK.
  std::vector<std::string> lines = {"ZDCX", text::Utf8ToGbk("人数4 合计9999 实收0")};
  std::vector<int> plain;
  for (int i = 0; i < menu.Count(); ++i) {
    // Only dishes that are neither sets nor custom are used.
    if (!menu[i].IsSet && !menu[i].Custom) plain.push_back(i);
  }
  const std::string marker = text::Utf8ToGbk("⊙");
  for (int n = 0; n < kBillLines && !plain.empty(); ++n) {
    const catalogue::TProduct& dish = menu[plain[n % plain.size()]];
    // Columns: name fitted to 20, quantity padded to 4, unit fitted to 4, the marker, price padded
    // to 9, code padded to 10, time, remark padded to 40 and the line number padded to 8.
    lines.push_back(text::FitWidth(dish.Name1(), 20) + Pad("1", 4) +
                    text::FitWidth(dish.Units(), 4) + marker + "  " +
                    Pad(dish.Price().ToString(), 9) + Pad("001", 10) + "12:30:05" +
                    Pad(text::Utf8ToGbk("不辣"), 40) + Pad(std::to_string(n + 1), 8));
  }
  return lines;
}

// A menu of 20,000 dishes (the demo's first, then made-up ones), as a large restaurant has.
void Enlarge(catalogue::TMenuList& menu) {
  // Appends dishes from the current count up to 20,000; a menu already that large is left as it
  // is.
  for (int i = menu.Count(); i < 20000; ++i) {
    catalogue::TProduct& dish = menu.Add();
    // Codes run from 100000 + i; the goods code drops the leading digit, so i = 500 gives PID
    // "100500" and goods code "00500".
    const std::string code = std::to_string(100000 + i);
    dish.SetPID(code);
    dish.SetGdsCode(code.substr(1));
    dish.SetName1(text::Utf8ToGbk("菜品") + code);
  }
}

void MeasureReader(const Options& o) {
  catalogue::Catalogue catalogue(o.demo, catalogue::Variant::Waiterhub, 45293.0);
  catalogue::TMenuList& menu = catalogue.MenuList();
  const std::vector<std::string> bill = PrintedBill(menu);
  // The process id in the name keeps runs at the same time from sharing the file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("bill_query_" + std::to_string(::getpid()) + ".txt");
  exchange::WriteCommandFile(file, bill);

  // Every timed loop adds its result here, so the work has an effect, and a total of 0 is reported
  // below.
  std::size_t rows = 0;
  // The baseline: reading the written file and splitting it into lines.
  const double read = MedianMicros(o.runs, [&] {
    const std::vector<std::string> lines =
        text::SplitLinesCopy(exchange::ReadCommandFile(file, "R1.TXT"));
    rows += lines.size();
  });
  const double small = MedianMicros(o.runs, [&] {
    rows += waiterhub::commands::ReadBill(bill, menu, menu.CustCaipID).rows.size();
  });
  const int demoDishes = menu.Count();
  // The same menu grows in place, so the second reader timing reads the same bill, still naming
  // demo dishes, against 20,000 dishes.
  Enlarge(menu);
  const double large = MedianMicros(o.runs, [&] {
    rows += waiterhub::commands::ReadBill(bill, menu, menu.CustCaipID).rows.size();
  });
  std::filesystem::remove(file);
  const std::size_t bytes = [&] {
    std::size_t n = 0;
    // Each line is counted with two more bytes for its line end.
    for (const std::string& line : bill) n += line.size() + 2;
    return n;
  }();
  std::printf("bill of %d dish lines (%zu bytes), medians of %d runs:\n", kBillLines, bytes,
              o.runs);
  std::printf("  reading the R-file:                     %8.1f us\n", read);
  std::printf("  bill reader, menu of %5d dishes:      %8.1f us  (%.2f x the read)\n", demoDishes,
              small, small / read);
  std::printf("  bill reader, menu of %5d dishes:      %8.1f us  (%.2f x the read)\n", menu.Count(),
              large, large / read);
  if (rows == 0) std::printf("  (no rows read)\n");
}

// Wraps `data` in the request envelope with a fixed seq of 1 and dev "pda"; `data` goes in as it
// is, so callers pass finished XML.
std::string RequestXml(const std::string& uid, const std::string& cmd, const std::string& data) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanta UID=\"" + uid + "\" cmd=\"" +
         cmd + "\" seq=\"1\" dev=\"pda\"><data>" + data + "</data></orvanta>";
}

// False when sending fails or no answer comes within 60 s; `answer` is only written on success.
bool Ask(devclient::DeviceConnection& connection, const std::string& request, std::string* answer) {
  if (!connection.Send(request)) return false;
  std::optional<std::string> got = connection.ReadAnswer(false, std::chrono::seconds(60));
  if (!got) return false;
  *answer = *got;
  return true;
}

int MeasureRoundTrip(const Options& o) {
  const std::string uid = "BILLBENCH1";
  const std::string table = "0101";
  bench::RestaurantRun run(o.bin, o.demo, {uid});
  // The catalogue is read from the run's home, so the goods codes ordered come from that menu.
  catalogue::Catalogue catalogue(run.Home(), catalogue::Variant::Waiterhub, 45293.0);
  catalogue::TMenuList& menu = catalogue.MenuList();

  devclient::DeviceConnection connection;
  if (const std::string error =
          connection.Connect("127.0.0.1", run.Port(), std::chrono::seconds(10));
      !error.empty()) {
    std::cerr << "cannot connect: " << error << "\n";
    return 1;
  }
  std::string answer;
  if (!Ask(connection,
           RequestXml(uid, "opendesk", "<a/><g><t>" + table + "</t><n>4</n><w>001</w></g>"),
           &answer) ||
      devclient::IsErrorAnswer(answer)) {
    std::cerr << "opendesk failed: " << devclient::AnswerForDisplay(answer, false) << "\n";
    return 1;
  }
  std::string items;
  int n = 0;
  // Dishes are taken by index modulo the menu size, skipping sets, custom dishes and the free-name
  // dish, until 200 are ordered; with fewer eligible dishes some are ordered again, each line with
  // its own uid 1..n.
  for (int i = 0; n < kBillLines && menu.Count() > 0; ++i) {
    const catalogue::TProduct& dish = menu[i % menu.Count()];
    if (dish.IsSet || dish.Custom || dish.PID() == menu.CustCaipID) continue;
    ++n;
    items += "<i uid=\"" + std::to_string(n) + "\" gds=\"" + std::string(dish.GdsCode()) +
             "\" qty=\"1\" price=\"-1\"/>";
  }
  if (!Ask(connection,
           RequestXml(uid, "adddish",
                      "<t>" + table + "</t><x/><w>001</w><y/><list>" + items + "</list>"),
           &answer) ||
      devclient::IsErrorAnswer(answer)) {
    std::cerr << "adddish failed: " << devclient::AnswerForDisplay(answer, false) << "\n";
    return 1;
  }
  std::vector<double> trips;
  std::size_t rows = 0;
  // Each trip is timed from sending to answer in milliseconds; an error answer still counts as a
  // trip, only a missing answer stops.
  for (int i = 0; i < o.trips; ++i) {
    const auto start = Clock::now();
    if (!Ask(connection, RequestXml(uid, "deskdetail", "<deskid>" + table + "</deskid>"),
             &answer)) {
      std::cerr << "deskdetail got no answer\n";
      return 1;
    }
    trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Rows are recounted on every trip, so the figure printed is that of the last answer, counted
    // as occurrences of "<row ".
    rows = 0;
    for (std::size_t at = answer.find("<row "); at != std::string::npos;
         at = answer.find("<row ", at + 1)) {
      ++rows;
    }
  }
  run.Stop();
  if (o.show) std::cout << devclient::AnswerForDisplay(answer, false).substr(0, 1500) << "\n";
  std::printf("deskdetail of a table of %d ordered lines through waiterhub and frontdesk-sim:\n",
              n);
  std::printf("  median round trip of %d: %.2f ms (answer of %zu rows, %zu bytes)\n", o.trips,
              Median(trips), rows, answer.size());
  // Success needs at least one row in the last answer.
  return rows > 0 ? 0 : 1;
}

// Exit code 2 marks a usage error, apart from the 1 of a failed measurement.
int Usage() {
  std::cerr << "usage: bench_bill_query [--bin DIR] [--demo DIR] [--runs N] [--trips N] [--show]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A gateway that has served a while keeps its heap; without this a loop of one bill after the
  // other gives the heap's top back to the system and takes it again every run, and measures that.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--show") {
      o.show = true;
      continue;
    }
    // Every option except --show takes a value; one given last without it is a usage error.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--bin") {
      o.bin = value;
    } else if (arg == "--demo") {
      o.demo = value;
    } else if (arg == "--runs") {
      // atoi gives 0 for text that is not a number; the count is raised to at least 1.
      o.runs = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--trips") {
      o.trips = std::max(1, std::atoi(value.c_str()));
    } else {
      return Usage();
    }
  }
  // The reader measurement always runs; the round trip needs --bin.
  MeasureReader(o);
  if (o.bin.empty()) return 0;
  // Exceptions from the round trip are reported and end the run with 1.
  try {
    return MeasureRoundTrip(o);
  } catch (const std::exception& e) {
    std::cerr << "round trip: " << e.what() << "\n";
    return 1;
  }
}
