// A process that writes into a store until it is killed, for the tests that kill a writer in the
// middle of its work. Prints "ready" once it has done some of it.
//   shoplink_store_writer FOLDER MODE [FIRST-ROUND]  (rounds number the orders and backup hours)
//   shoplink_store_writer FOLDER pairs     pairs of rows, one transaction per pair
//   shoplink_store_writer FOLDER orders    orders of five lines, saved as the bridge saves them
//   shoplink_store_writer FOLDER backups   an order, then the next hour's backup, again and again
//   shoplink_store_writer FOLDER lock      holds the database's exclusive lock until killed
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/menu_list.h"
#include "catalogue/zuot.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/store/backup.h"
#include "shoplink/store/local_store.h"

using namespace orvanta;
using namespace orvanta::shoplink;

namespace {

long first = 0;

void Ready(long round) {
  if (round == first + 20) {
    std::puts("ready");
    std::fflush(stdout);
  }
}

bridge::TO2Order MakeOrder(long round) {
  bridge::TO2Order order;
  order.FOrderID = "W" + std::to_string(round);
  order.Fwaiterid = "9";
  order.FMemo = std::string(2000, 'm');  // several pages per order
  for (int i = 0; i < 5; ++i) {
    catalogue::TProduct& line = order.SellItems.Add();
    line.SetPID("0100" + std::to_string(i));
    line.SetName1("dish");
    line.SetPrice(text::Currency::FromWhole(10 + i));
    line.EditDetails().Size = "1";
  }
  order.FTotal = text::Currency::FromWhole(60);
  return order;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string mode = argv[2];
  if (argc == 4) first = std::strtol(argv[3], nullptr, 10);
  platform::LocalTime now;
  now.year = 2026;
  now.month = 1;
  now.day = 1;
  store::LocalStore store(argv[1], [&now] { return now; });
  store::PrepareStore(store);
  if (mode == "lock") {
    store.Db().Execute("BEGIN EXCLUSIVE");
    Ready(first + 20);
    for (;;) pause();
  }
  for (long round = first;; ++round) {
    if (mode == "pairs") {
      store::Transaction transaction(store.Db());
      for (int i = 0; i < 2; ++i) {
        store::Query insert =
            store.Db().Prepare("INSERT INTO ORDERFORM(ORDERID, OPERATORSN) VALUES('w', @B)");
        insert.Bind("@B", std::int64_t{round}).Execute();
      }
      transaction.Commit();
    } else if (mode == "orders") {
      bridge::TO2Order order = MakeOrder(round);
      if (!order.SaveOrderToDB(store)) return 1;
    } else if (mode == "backups") {
      bridge::TO2Order order = MakeOrder(round);
      if (!order.SaveOrderToDB(store)) return 1;
      now.hour = static_cast<int>(round % 24);
      now.day = 1 + static_cast<int>(round / 24 % 28);
      now.month = 1 + static_cast<int>(round / (24 * 28) % 12);
      if (store::BackupDatabase(store, false).kind == store::BackupOutcome::kFailed) return 1;
    } else {
      return 2;
    }
    Ready(round);
  }
}
