// Searching 100,000 stored orders the way the order manager does: by a phone fragment and by an
// order date, through StoredOrders::Search (the grid's rows, texts made fit for a cell), against
// the same statement stepped by a bare sqlite3 loop that only copies the columns, on the same
// database, in the same run. Also shown: how the date search's plan uses the ODATE index.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shoplink/service/stored_orders.h"
#include "shoplink/store/local_store.h"

namespace {

using namespace orvanta;
using shoplink::service::OrderSearch;

constexpr int kOrders = 100000;
constexpr char kPhoneFragment[] = "8613";
// Only generated day 182 becomes this date (month 1 + 182 / 31 % 12 = 6, day 1 + 182 % 28 = 15),
// so the date search matches about 100,000 / 365, some 274 orders.
constexpr char kDay[] = "2026-06-15";

// 100,000 orders over 365 days, phones of 11 digits drawn from a fixed seed.
class SearchStore {
 public:
  SearchStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanta-search-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    store_ = std::make_unique<shoplink::store::LocalStore>(folder_);
    shoplink::store::PrepareStore(*store_);
    auto& db = store_->Db();
    shoplink::store::Transaction batch(db);
    shoplink::store::Query insert = db.Prepare(
        "INSERT INTO ORDERFORM(ORDERID,ODATE,TEL,TYPE,CUSTOMER,DESKID,PEOPLES,TOTALPRICE) "
        "VALUES(@ID,@ODATE,@TEL,@TYPE,'王小姐',@DESK,2,@TOTAL)");
    // A fixed seed gives every run the same rows, so row counts and timings can be compared across
    // runs.
    std::mt19937 random(20261213);
    for (int i = 0; i < kOrders; ++i) {
      char odate[32], tel[16], desk[8];
      const int day = static_cast<int>(random() % 365);
      // Month and day both come from `day`: day 40 gives month 1 + 40 / 31 % 12 = 2 and day 1 + 40
      // % 28 = 13, so "2026-02-13". Days 29 to 31 of a month never occur.
      std::snprintf(odate, sizeof odate, "2026-%02d-%02d %02d:%02d:00", 1 + day / 31 % 12,
                    1 + day % 28, static_cast<int>(random() % 24), static_cast<int>(random() % 60));
      // "%010u" zero-pads to ten digits after the leading 1, so every phone is 11 characters for
      // any 32-bit value.
      std::snprintf(tel, sizeof tel, "1%010u", static_cast<unsigned>(random() % 10000000000ull));
      std::snprintf(desk, sizeof desk, "%04d", static_cast<int>(random() % 60));
      // IDs run from "2026100000" to "2026199999", one per order.
      insert.Bind("@ID", "2026" + std::to_string(100000 + i))
          .Bind("@ODATE", odate)
          .Bind("@TEL", tel)
          .Bind("@TYPE", static_cast<int>(random() % 2))
          .Bind("@DESK", desk)
          .Bind("@TOTAL", static_cast<double>(random() % 100000) / 100);
      // All 100,000 inserts share the one transaction opened above. Reset lets the same statement
      // be bound again for the next order.
      insert.Execute();
      insert.Reset();
    }
    batch.Commit();
    // ANALYZE stores index statistics, so the plan PrintPlan shows is chosen for the filled table.
    db.Execute("ANALYZE");
  }
  ~SearchStore() {
    // The store is closed before its folder is removed. The error_code keeps a failed removal from
    // throwing out of the destructor.
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  shoplink::store::Database& Db() { return store_->Db(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<shoplink::store::LocalStore> store_;
};

SearchStore& Store() {
  // Built on the first call only and destroyed at program exit. main calls Store() before the
  // benchmarks so the filling is never timed.
  static SearchStore store;
  return store;
}

std::size_t StoredOrdersSearch(const OrderSearch& search) {
  // A new StoredOrders is built on every call, so its construction counts toward the model's time.
  return shoplink::service::StoredOrders(Store().Db()).Search(search).size();
}

std::string Column(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  // A NULL column gives an empty string. The copy stops at the first NUL byte.
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The same statement, its parameters bound by hand, stepped and its columns copied.
std::size_t BareSearch(const OrderSearch& search) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = shoplink::service::SearchSql(search);
  sqlite3_prepare_v2(Store().Db().Handle(), sql.c_str(), -1, &statement, nullptr);
  if (!search.date.empty()) {
    const std::string next = shoplink::service::NextDay(search.date);
    // SQLITE_TRANSIENT makes SQLite copy the text, because `next` and `like` are destroyed at the
    // end of their blocks, before the statement is stepped.
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, "@RIQ"),
                      search.date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, "@NEXTDAY"), next.c_str(),
                      -1, SQLITE_TRANSIENT);
  }
  if (!search.phone.empty()) {
    const std::string like = shoplink::service::LikeContaining(search.phone);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, "@PHONE"), like.c_str(),
                      -1, SQLITE_TRANSIENT);
  }
  sqlite3_bind_int(statement, sqlite3_bind_parameter_index(statement, "@LIMIT"),
                   shoplink::service::kMaxListedOrders);
  struct Row {
    std::int64_t uid;
    std::string id, odate, customer, tel, desk;
    std::int64_t type, peoples;
    double total;
  };
  std::vector<Row> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // The row is filled in struct order, not column order: column 6 is read as text before the
    // integer columns 5 and 7.
    rows.push_back({sqlite3_column_int64(statement, 0), Column(statement, 1), Column(statement, 2),
                    Column(statement, 3), Column(statement, 4), Column(statement, 6),
                    sqlite3_column_int64(statement, 5), sqlite3_column_int64(statement, 7),
                    sqlite3_column_double(statement, 8)});
  }
  sqlite3_finalize(statement);
  // Keeps the compiler from discarding the copied rows as unused.
  benchmark::DoNotOptimize(rows);
  return rows.size();
}

const OrderSearch kByPhone{"", kPhoneFragment};
const OrderSearch kByDate{kDay, ""};

void BM_SearchByPhone(benchmark::State& state) {
  // The counter holds the row count of the last iteration, printed beside the time so both sides
  // can be seen to return the same rows.
  for (auto _ : state) state.counters["rows"] = static_cast<double>(StoredOrdersSearch(kByPhone));
}
void BM_BareByPhone(benchmark::State& state) {
  for (auto _ : state) state.counters["rows"] = static_cast<double>(BareSearch(kByPhone));
}
void BM_SearchByDate(benchmark::State& state) {
  for (auto _ : state) state.counters["rows"] = static_cast<double>(StoredOrdersSearch(kByDate));
}
void BM_BareByDate(benchmark::State& state) {
  for (auto _ : state) state.counters["rows"] = static_cast<double>(BareSearch(kByDate));
}

// Five repetitions reported as aggregates only (mean, median, deviation). The reporter keeps the
// median.
BENCHMARK(BM_SearchByPhone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareByPhone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchByDate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareByDate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      // Keyed by function name, such as "BM_SearchByPhone". Adjusted times are in the benchmark's
      // unit, milliseconds here.
      medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, double> medians;
  // On a shared machine the processor time shows the work without the waits for a core.
  std::map<std::string, double> cpuMedians;
};

void PrintPlan(const OrderSearch& search) {
  shoplink::store::Query plan =
      Store().Db().Prepare("EXPLAIN QUERY PLAN " + shoplink::service::SearchSql(search));
  // Placeholder values are bound because only the plan is read. The statement is never stepped for
  // rows.
  if (!search.date.empty()) plan.Bind("@RIQ", search.date).Bind("@NEXTDAY", "x");
  if (!search.phone.empty()) plan.Bind("@PHONE", "%x%");
  plan.Bind("@LIMIT", 1);
  std::printf("plan (%s):", search.date.empty() ? "phone" : "date");
  while (plan.Step()) std::printf(" [%s]", plan.Text(3).c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Store();  // built before the clock starts
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* what : {"Phone", "Date"}) {
    // operator[] gives 0 for a benchmark left out by a filter, and the check below then skips that
    // comparison.
    const double model = reporter.medians[std::string("BM_SearchBy") + what];
    const double bare = reporter.medians[std::string("BM_BareBy") + what];
    const double modelCpu = reporter.cpuMedians[std::string("BM_SearchBy") + what];
    const double bareCpu = reporter.cpuMedians[std::string("BM_BareBy") + what];
    if (model > 0 && bare > 0 && modelCpu > 0 && bareCpu > 0) {
      std::printf(
          "search %d stored orders by %s: StoredOrders %.2f ms, bare loop %.2f ms: %.2fx; "
          "processor time %.2f ms against %.2f ms: %.2fx (target: at most 1.5x)\n",
          kOrders, what, model, bare, model / bare, modelCpu, bareCpu, modelCpu / bareCpu);
    }
  }
  PrintPlan(kByPhone);
  PrintPlan(kByDate);
  benchmark::Shutdown();
  return 0;
}
