// Storing 10,000 online orders of 5 lines each and loading them back: the order model
// (TO2Order::SaveOrderToDB in one batch, LoadFromDB with the menu) against the same rows written
// and read with a bare prepared-statement loop in one transaction, on the same schema, in the
// same run. Also shown: the model saving orders one transaction each, as the polling loop does.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/store/local_store.h"
#include "shoplink/store/schema.h"

namespace {

using namespace orvanta;
using shoplink::bridge::TO2Order;

constexpr int kOrders = 10000;
constexpr int kLines = 5;
// Only 200 orders in the one-transaction-each case. main divides its median by this count to get a
// time per order.
constexpr int kOneByOne = 200;

std::filesystem::path FreshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// The demo restaurant's menu and tables.
catalogue::Catalogue& Demo() {
  // Loaded once on first use from the source tree's demo folder, then shared by every iteration.
  static catalogue::Catalogue demo(std::filesystem::path(ORVANTA_SOURCE) / "examples" / "demo",
                                   catalogue::Variant::Shoplink, 0);
  return demo;
}

// Line l of order i takes kCodes[(i + l) % 7], so order 3's lines use indexes 3, 4, 5, 6 and 0.
// With 5 lines and 7 codes, no code repeats within an order.
const char* const kCodes[] = {"01001", "02001", "02013", "08004", "08001", "03003", "04002"};

std::vector<std::unique_ptr<TO2Order>> MakeOrders(int count) {
  std::vector<std::unique_ptr<TO2Order>> orders;
  for (int i = 0; i < count; ++i) {
    auto order = std::make_unique<TO2Order>();
    // Gives distinct IDs, for example i = 0 gives "2026121300100000".
    order->FOrderID = "2026121300" + std::to_string(100000 + i);
    order->FUserName = "李先生";
    order->FTel = "13900000002";
    order->FAddress = "幸福路88号悦和大厦3单元502室";
    order->FType = i % 2;
    order->FtableId = "0103";
    order->FRens = 4;
    order->Fwaiterid = std::to_string(i % 7);
    order->FMemo = "少放辣，先上凉菜";
    order->Fstate = 1;
    for (int l = 0; l < kLines; ++l) {
      catalogue::TProduct& line = order->SellItems.Add();
      line.SetPID(kCodes[(i + l) % 7]);
      line.SetName1("宫保鸡丁");
      line.SetPrice(text::Currency::FromWhole(38));
      line.EditDetails().Size = "2";
      line.SetUnits("份");
      line.EditDetails().Container = "不要花生";
    }
    // 380 is 5 lines × 38 × 2, matching the quantity 2 and amount 2 × price the bare loop writes
    // per line.
    order->FTotal = text::Currency::FromWhole(380);
    orders.push_back(std::move(order));
  }
  return orders;
}

struct Store {
  // `folder` is declared before `store`, so the folder exists before LocalStore opens it. The
  // schema script leaves each iteration's tables empty.
  Store() : folder(FreshFolder()), store(folder) {
    shoplink::store::RunSchemaScript(store.Db(), shoplink::store::SchemaScript());
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  shoplink::store::LocalStore store;
};

void BM_OrderModel(benchmark::State& state) {
  const auto orders = MakeOrders(kOrders);
  catalogue::Catalogue& demo = Demo();
  for (auto _ : state) {
    // Building and tearing down the store sit outside the timed region. Only saving and loading
    // are measured.
    state.PauseTiming();
    auto store = std::make_unique<Store>();
    state.ResumeTiming();
    {
      // One transaction around all 10,000 saves, so a single commit.
      shoplink::store::Transaction batch(store->store.Db());
      for (const auto& order : orders) {
        if (!order->SaveOrderToDB(store->store)) state.SkipWithError("save failed");
      }
      batch.Commit();
    }
    std::size_t lines = 0;
    // Reads back by uid 1 through kOrders, the numbers the saved orders are expected to get in a
    // fresh table.
    for (std::int64_t uid = 1; uid <= kOrders; ++uid) {
      TO2Order loaded;
      loaded.LoadFromDB(store->store, uid, demo.MenuList(), demo.GetZuotList());
      lines += static_cast<std::size_t>(loaded.SellItems.Count());
    }
    // 10,000 orders × 5 lines gives 50,000. Any fewer marks the run as failed.
    if (lines != kOrders * kLines) state.SkipWithError("lines lost");
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// What a competent hand-written loop does: statements prepared once, parameters bound by index
// without copies, rows read into plain strings.
struct BareOrder {
  std::string id, memo, addr, customer, op, tel, desk;
  std::int64_t type = 0, stateValue = 0, peoples = 0;
  double total = 0;
  struct Line {
    std::string code, unit, req, name;
    double price = 0, qty = 0;
  };
  std::vector<Line> lines;
};

std::string Column(sqlite3_stmt* stmt, int i) {
  const auto* text = sqlite3_column_text(stmt, i);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
              : std::string();
}

void BindText(sqlite3_stmt* stmt, int i, std::string_view text) {
  // SQLITE_STATIC makes SQLite use the buffer without copying, so the text must stay valid until
  // the statement is stepped or rebound. The orders outlive the whole loop.
  sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BM_BareLoop(benchmark::State& state) {
  const auto orders = MakeOrders(kOrders);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<Store>();
    sqlite3* db = store->store.Db().Handle();
    state.ResumeTiming();
    sqlite3_stmt *header = nullptr, *line = nullptr, *readHeader = nullptr, *readLines = nullptr;
    // The statements are prepared inside the timed region, once per iteration, and reused for
    // every row.
    sqlite3_prepare_v2(db,
                       "INSERT INTO ORDERFORM(ORDERID,ORDERMEMO,ADDR,TYPE,STATE,PEOPLES,CUSTOMER,"
                       "OPERATOR,TEL,DESKID,TOTALPRICE,OPERATORSN) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &header, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ORDERITEMS(ORDERID,GDSID,PRICE,QTY,AMOUNT,UNIT,REQ,ReqInput) "
                       "VALUES(?,?,?,?,?,?,?,?)",
                       -1, &line, nullptr);
    // BEGIN and COMMIT give one transaction, as the model's batch does.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& order : orders) {
      BindText(header, 1, order->FOrderID);
      BindText(header, 2, order->FMemo);
      BindText(header, 3, order->FAddress);
      sqlite3_bind_int(header, 4, order->FType);
      sqlite3_bind_int(header, 5, order->Fstate);
      sqlite3_bind_int(header, 6, order->FRens);
      BindText(header, 7, order->FUserName);
      BindText(header, 8, order->Fwaiterid);
      BindText(header, 9, order->FTel);
      BindText(header, 10, order->FtableId);
      sqlite3_bind_double(header, 11, order->FTotal.ToDouble());
      // OPERATORSN is the constant 1 for every order.
      sqlite3_bind_int(header, 12, 1);
      sqlite3_step(header);
      // Reset keeps the bindings, but every parameter is bound again for the next order anyway.
      sqlite3_reset(header);
      // The rowid of the header just inserted becomes the lines' ORDERID, the key readLines
      // searches by.
      const sqlite3_int64 uid = sqlite3_last_insert_rowid(db);
      for (const auto& item : order->SellItems) {
        const double price = item->Price().ToDouble();
        sqlite3_bind_int64(line, 1, uid);
        BindText(line, 2, item->PID());
        sqlite3_bind_double(line, 3, price);
        // Quantity 2 and amount 2 × price, so a line at 38 has an amount of 76.
        sqlite3_bind_double(line, 4, 2);
        sqlite3_bind_double(line, 5, 2 * price);
        BindText(line, 6, item->Units());
        BindText(line, 7, item->Details().Container);
        BindText(line, 8, item->Name1());
        sqlite3_step(line);
        sqlite3_reset(line);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT ORDERID,ORDERMEMO,ADDR,TYPE,STATE,PEOPLES,CUSTOMER,OPERATOR,TEL,"
                       "DESKID,TOTALPRICE FROM ORDERFORM WHERE UID=?",
                       -1, &readHeader, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT GDSID,PRICE,QTY,UNIT,REQ,ReqInput FROM ORDERITEMS WHERE ORDERID=? "
                       "ORDER BY ID",
                       -1, &readLines, nullptr);
    std::size_t lines = 0;
    for (sqlite3_int64 uid = 1; uid <= kOrders; ++uid) {
      BareOrder order;
      sqlite3_bind_int64(readHeader, 1, uid);
      // A uid with no row leaves the header fields empty. Its lines are still read.
      if (sqlite3_step(readHeader) == SQLITE_ROW) {
        order.id = Column(readHeader, 0);
        order.memo = Column(readHeader, 1);
        order.addr = Column(readHeader, 2);
        order.type = sqlite3_column_int64(readHeader, 3);
        order.stateValue = sqlite3_column_int64(readHeader, 4);
        order.peoples = sqlite3_column_int64(readHeader, 5);
        order.customer = Column(readHeader, 6);
        order.op = Column(readHeader, 7);
        order.tel = Column(readHeader, 8);
        order.desk = Column(readHeader, 9);
        order.total = sqlite3_column_double(readHeader, 10);
      }
      // Reset after the single step, so the statement can be bound to the next uid.
      sqlite3_reset(readHeader);
      sqlite3_bind_int64(readLines, 1, uid);
      while (sqlite3_step(readLines) == SQLITE_ROW) {
        // Braces follow Line's field order (code, unit, req, name, price, qty), so the columns go
        // 0, 3, 4, 5 and then 1, 2.
        order.lines.push_back({Column(readLines, 0), Column(readLines, 3), Column(readLines, 4),
                               Column(readLines, 5), sqlite3_column_double(readLines, 1),
                               sqlite3_column_double(readLines, 2)});
      }
      sqlite3_reset(readLines);
      lines += order.lines.size();
      benchmark::DoNotOptimize(order);
    }
    // All four statements are finalized each iteration, before the store is torn down outside the
    // timing.
    for (sqlite3_stmt* stmt : {header, line, readHeader, readLines}) sqlite3_finalize(stmt);
    if (lines != kOrders * kLines) state.SkipWithError("lines lost");
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// The polling loop saves each order on its own: one transaction, and so one commit to disk,
// per order.
void BM_OrderModelOneTransactionEach(benchmark::State& state) {
  const auto orders = MakeOrders(kOneByOne);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<Store>();
    state.ResumeTiming();
    // No batch Transaction here, so each SaveOrderToDB stands alone.
    for (const auto& order : orders) {
      if (!order->SaveOrderToDB(store->store)) state.SkipWithError("save failed");
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// Iterations(1): each iteration is a full store, save and load. Five repetitions give the median
// the reporter keeps.
BENCHMARK(BM_OrderModel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OrderModelOneTransactionEach)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Keeps the medians to print the comparison after the table.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Only the median aggregate is kept. Mean and deviation are printed by the console reporter
      // alone.
      if (run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double model = reporter.medians["BM_OrderModel"];
  const double bare = reporter.medians["BM_BareLoop"];
  // A benchmark left out by a filter reads as 0, and then no ratio is printed.
  if (model > 0 && bare > 0) {
    std::printf(
        "store and load %d orders of %d lines: order model %.0f ms, bare loop %.0f ms: "
        "%.2fx (target: at most 2x)\n",
        kOrders, kLines, model, bare, model / bare);
  }
  const double each = reporter.medians["BM_OrderModelOneTransactionEach"];
  if (each > 0) {
    // A median of 400 ms for 200 orders prints 2.00 ms per order saved.
    std::printf("one transaction per order: %.2f ms per order saved\n", each / kOneByOne);
  }
  benchmark::Shutdown();
  return 0;
}
