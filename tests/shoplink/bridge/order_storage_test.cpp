/*
 * Stores TO2Order objects with SaveOrderToDB into the ORDERFORM and ORDERITEMS tables of the
 * fixture's store, and reads them back with LoadFromDB. The tests check where each field lands,
 * round trips, non-numeric quantities, per-operator serials, re-saves, dating by the fixture's
 * clock, and text full of SQL syntax. MakeOrder builds one fixed two-line order that every test
 * starts from, so expected values such as the 76 line amount follow from its fields. A derived
 * fixture seeds one order in SetUp and then makes the store refuse writes in four ways. Each
 * refused save must leave a log line and Uid 0, and must leave the earlier order intact.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shoplink/bridge/o2_order.h"
#include "shoplink/support/menu_fixture.h"
#include "shoplink/support/store_fixture.h"
#include "shoplink/support/writer_process.h"

namespace orvanta::shoplink::bridge {
namespace {

using store::Query;

// The first order saved in a test gets Uid 1, as the first test expects, so each test starts from
// a store with no orders.
class OrderStorageTest : public testing::StoreFixture {
 protected:
  // operatorId becomes Fwaiterid, which decides OPERATORSN, so tests vary it to exercise
  // per-operator serials. FTotal is set directly rather than summed, and agrees with the lines: 38
  // × 2 + 32.5 = 108.5.
  static TO2Order MakeOrder(const std::string& id, const std::string& operatorId = "9") {
    TO2Order order;
    order.FOrderID = id;
    order.FUserName = "张三";
    order.FTel = "13800138000";
    order.FAddress = "幸福路1号";
    order.FType = 1;
    order.FtableId = "0101";
    order.FRens = 3;
    order.Fwaiterid = operatorId;
    order.FMemo = "少辣";
    order.Fstate = 2;
    order.FTotal = text::Currency::Parse("108.5").value();
    AddLine(order, "01001", "宫保鸡丁", "38", "2", "份", "不要花生");
    AddLine(order, "01002", "夫妻肺片", "32.5", "1", "例", "");
    return order;
  }

  // The quantity goes into Details().Size and the remark into Details().Container, both as text.
  // The first test shows they land in QTY and REQ, with the dish name in ReqInput.
  static void AddLine(TO2Order& order, const char* code, const char* name, const char* price,
                      const char* quantity, const char* unit, const char* remark) {
    // Add() appends an empty line and returns a reference to it, which is then filled in place.
    catalogue::TProduct& line = order.SellItems.Add();
    line.SetPID(code);
    line.SetName1(name);
    line.SetPrice(text::Currency::Parse(price).value());
    line.EditDetails().Size = quantity;
    line.SetUnits(unit);
    line.EditDetails().Container = remark;
  }

  // The table name is pasted into the SQL, so only the tests' fixed table names are passed here.
  int Count(const char* table) {
    return std::stoi(Scalar(std::string("SELECT count(*) FROM ") + table));
  }

  testing::MenuFixture f_;
};

TEST_F(OrderStorageTest, AnOrderIsStoredInTheColumnsItBelongsTo) {
  TO2Order order = MakeOrder("20261213000125");
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  // Uid is the store's own key, set by the save. ORDERITEMS.ORDERID holds this number, as the
  // items check below shows, not the order's text id.
  EXPECT_EQ(order.Uid, 1);
  Query row = Db().Prepare(
      "SELECT ORDERID,ORDERMEMO,ADDR,TYPE,STATE,PEOPLES,CUSTOMER,OPERATOR,TEL,DESKID,TOTALPRICE,"
      "OPERATORSN,typeof(PEOPLES) FROM ORDERFORM");
  ASSERT_TRUE(row.Step());
  // typeof(PEOPLES) being integer shows FRens is stored as a number. OPERATORSN is 1 because this
  // is operator 9's first order.
  const std::vector<std::string> expected = {
      "20261213000125", "少辣", "幸福路1号", "1", "2",      "3", "张三", "9",
      "13800138000",    "0101", "108.5",     "1", "integer"};
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    EXPECT_EQ(row.Text(i), expected[i]) << row.ColumnName(i);
  }
  Query lines = Db().Prepare(
      "SELECT ORDERID,GDSID,PRICE,QTY,AMOUNT,UNIT,REQ,ReqInput FROM ORDERITEMS ORDER BY ID");
  ASSERT_TRUE(lines.Step());
  EXPECT_EQ(lines.Int(0), 1);
  EXPECT_EQ(lines.Text(1), "01001");
  // AMOUNT is PRICE × QTY: 38 × 2 = 76 here, and 32.5 × 1 = 32.5 for the second line.
  EXPECT_DOUBLE_EQ(lines.Real(2), 38);
  EXPECT_DOUBLE_EQ(lines.Real(3), 2);
  EXPECT_DOUBLE_EQ(lines.Real(4), 76);
  EXPECT_EQ(lines.Text(5), "份");
  EXPECT_EQ(lines.Text(6), "不要花生");
  EXPECT_EQ(lines.Text(7), "宫保鸡丁");
  ASSERT_TRUE(lines.Step());
  EXPECT_DOUBLE_EQ(lines.Real(4), 32.5);
  // Exactly two lines were written, in the order they were added.
  EXPECT_FALSE(lines.Step());
}

TEST_F(OrderStorageTest, AStoredOrderLoadsBack) {
  TO2Order saved = MakeOrder("20261213000125");
  ASSERT_TRUE(saved.SaveOrderToDB(Store()));
  TO2Order loaded;
  // LoadFromDB takes the menu and tables to fill in what the rows do not hold, such as the table
  // name.
  ASSERT_TRUE(loaded.LoadFromDB(Store(), saved.Uid, f_.menu, f_.tables));
  EXPECT_EQ(loaded.Uid, saved.Uid);
  EXPECT_EQ(loaded.FOrderID, saved.FOrderID);
  EXPECT_EQ(loaded.FUserName, "张三");
  EXPECT_EQ(loaded.FTel, saved.FTel);
  EXPECT_EQ(loaded.FAddress, saved.FAddress);
  EXPECT_EQ(loaded.FtableId, "0101");
  // FtableName is not one of the stored columns; it is looked up for table 0101 in the tables
  // passed in.
  EXPECT_EQ(loaded.FtableName, "A01");
  EXPECT_EQ(loaded.FTotal, saved.FTotal);
  EXPECT_EQ(loaded.FType, 1);
  EXPECT_EQ(loaded.FRens, 3);
  EXPECT_EQ(loaded.Fwaiterid, "9");
  EXPECT_EQ(loaded.FMemo, "少辣");
  ASSERT_EQ(loaded.SellItems.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const catalogue::TProduct& a = saved.SellItems[i];
    const catalogue::TProduct& b = loaded.SellItems[i];
    EXPECT_EQ(b.PID(), a.PID());
    EXPECT_EQ(b.Name1(), a.Name1());
    EXPECT_EQ(b.Price(), a.Price());
    EXPECT_EQ(b.Details().Size, a.Details().Size);
    EXPECT_EQ(b.Units(), a.Units());
    EXPECT_EQ(b.Details().Container, a.Details().Container);
  }
  EXPECT_EQ(loaded.SellItems[0].Category(), "0903") << "the menu's dish, as UTF-8";
}

TEST_F(OrderStorageTest, AQuantityThatIsNotANumberIsStoredAsZero) {
  TO2Order order = MakeOrder("A1");
  order.SellItems[0].EditDetails().Size = "两份";
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  // Both come back as the text of a real, 0.0, and the amount is 0 × 38.
  EXPECT_EQ(Scalar("SELECT QTY || '/' || AMOUNT FROM ORDERITEMS WHERE GDSID='01001'"), "0.0/0.0");
  TO2Order loaded;
  ASSERT_TRUE(loaded.LoadFromDB(Store(), order.Uid, f_.menu, f_.tables));
  // The stored zero loads as the text "0", so the original quantity text is not kept.
  EXPECT_EQ(loaded.SellItems[0].Details().Size, "0");
}

TEST_F(OrderStorageTest, OperatorSerialsCountPerOperatorWhateverTheCase) {
  const std::vector<std::pair<std::string, std::string>> orders = {
      {"A1", "9"}, {"A2", "9"}, {"A3", "ab"}, {"A4", "AB"}, {"A5", "c'd"}, {"A6", "9"}};
  for (const auto& [id, operatorId] : orders) {
    TO2Order order = MakeOrder(id, operatorId);
    ASSERT_TRUE(order.SaveOrderToDB(Store()));
  }
  // The inner ORDER BY UID fixes the order in which group_concat sees the serials.
  EXPECT_EQ(Scalar("SELECT group_concat(OPERATORSN, ',') FROM (SELECT OPERATORSN FROM ORDERFORM "
                   "ORDER BY UID)"),
            "1,2,1,2,1,3");
}

// The platform sends an order again (changed): the row is updated, its lines replaced.
TEST_F(OrderStorageTest, SavingAnOrderAgainUpdatesItAndReplacesItsLines) {
  // other keeps its own two lines throughout, so replacing one order's lines must not touch
  // another's.
  TO2Order other = MakeOrder("B7");
  ASSERT_TRUE(other.SaveOrderToDB(Store()));
  TO2Order order = MakeOrder("20261213000125");
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  // The second save must update this row in place and keep the same Uid.
  const std::int64_t uid = order.Uid;

  order.FMemo = "不要辣";
  order.Fstate = 5;
  order.FTotal = text::Currency::FromWhole(88);
  order.SellItems.Clear();
  AddLine(order, "01003", "清蒸鲈鱼", "88", "1", "斤", "");
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  EXPECT_EQ(order.Uid, uid);
  EXPECT_EQ(Count("ORDERFORM"), 2);
  // OPERATORSN stays 2, so the re-save takes no new serial; other was operator 9's first order.
  // TOTALPRICE reads back as the real 88.0.
  EXPECT_EQ(Scalar("SELECT ORDERMEMO || '/' || STATE || '/' || TOTALPRICE || '/' || OPERATORSN "
                   "FROM ORDERFORM WHERE ORDERID='20261213000125'"),
            "不要辣/5/88.0/2");
  EXPECT_EQ(
      Scalar("SELECT group_concat(GDSID) FROM ORDERITEMS WHERE ORDERID=" + std::to_string(uid)),
      "01003");
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERITEMS WHERE ORDERID=" + std::to_string(other.Uid)),
            "2");
}

// ODATE is the store's clock when the order was first stored, in the text SQLite's datetime()
// writes; saving it again keeps it.
TEST_F(OrderStorageTest, AnOrderIsDatedByTheStoresClock) {
  TO2Order order = MakeOrder("20261213000125");
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  // ODATE comes from now_, the fixture's clock, not the system time.
  EXPECT_EQ(Scalar("SELECT ODATE FROM ORDERFORM"), "2026-12-13 09:30:00");
  // Moving the clock and saving the same order again must leave ODATE unchanged.
  now_ = testing::At(2026, 12, 14, 1, 5);
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  EXPECT_EQ(Scalar("SELECT ODATE FROM ORDERFORM"), "2026-12-13 09:30:00");
  TO2Order next = MakeOrder("20261214000001");
  // A new order takes the moved clock.
  ASSERT_TRUE(next.SaveOrderToDB(Store()));
  EXPECT_EQ(Scalar("SELECT ODATE FROM ORDERFORM WHERE ORDERID='20261214000001'"),
            "2026-12-14 01:05:00");
}

TEST_F(OrderStorageTest, HostileTextIsStoredAsItIs) {
  // Quotes, comment marks and statement separators in every text field must be stored as values,
  // and the load must return each one unchanged.
  TO2Order order = MakeOrder("1025'; DROP TABLE ORDERFORM; --");
  // The explicit length 13 keeps the NUL inside the string, and 1 << 20 semicolons make a 1 MiB
  // value; both must survive the round trip.
  order.FMemo = std::string("memo\0with NUL", 13) + std::string(1 << 20, ';');
  order.FUserName = "Robert'); DELETE FROM ORDERITEMS; --";
  order.Fwaiterid = "9' OR '1'='1";
  order.SellItems[0].SetPID("01001' --");
  // A name spelled like a bind parameter must still be stored as plain text.
  order.SellItems[0].SetName1("@REQI");
  ASSERT_TRUE(order.SaveOrderToDB(Store()));
  TO2Order loaded;
  ASSERT_TRUE(loaded.LoadFromDB(Store(), order.Uid, f_.menu, f_.tables));
  EXPECT_EQ(loaded.FOrderID, order.FOrderID);
  EXPECT_EQ(loaded.FMemo, order.FMemo);
  EXPECT_EQ(loaded.FUserName, order.FUserName);
  EXPECT_EQ(loaded.Fwaiterid, order.Fwaiterid);
  ASSERT_EQ(loaded.SellItems.Count(), 2);
  EXPECT_EQ(loaded.SellItems[0].PID(), "01001' --");
  EXPECT_EQ(loaded.SellItems[0].Name1(), "@REQI");
  // The operator serial of that odd operator starts at 1, as for any new operator.
  EXPECT_EQ(Scalar("SELECT OPERATORSN FROM ORDERFORM"), "1");
}

TEST_F(OrderStorageTest, LoadingAnOrderWithoutLinesLeavesNoneOfThePreviousOnes) {
  TO2Order empty = MakeOrder("E1");
  empty.SellItems.Clear();
  ASSERT_TRUE(empty.SaveOrderToDB(Store()));
  TO2Order full = MakeOrder("F1");
  ASSERT_TRUE(full.SaveOrderToDB(Store()));

  TO2Order loaded;
  // Loading a two-line order first fills SellItems, so the next load must clear them rather than
  // append.
  ASSERT_TRUE(loaded.LoadFromDB(Store(), full.Uid, f_.menu, f_.tables));
  ASSERT_TRUE(loaded.LoadFromDB(Store(), empty.Uid, f_.menu, f_.tables));
  EXPECT_EQ(loaded.FOrderID, "E1");
  EXPECT_EQ(loaded.SellItems.Count(), 0);
  // A uid with no row returns false and leaves the previously loaded fields as they were.
  EXPECT_FALSE(loaded.LoadFromDB(Store(), 999, f_.menu, f_.tables));
  EXPECT_EQ(loaded.FOrderID, "E1");
}

// A database that will not take the order: the save reports it in the log, nothing of the order
// stays, and the orders stored before are intact.
class OrderStorageFailureTest : public OrderStorageTest {
 protected:
  // KEEP1 and its two lines are the state every refused save must leave untouched.
  void SetUp() override {
    TO2Order first = MakeOrder("KEEP1");
    ASSERT_TRUE(first.SaveOrderToDB(Store()));
  }

  void ExpectRefusedAndIntact(const char* reason) {
    TO2Order order = MakeOrder("NEW1");
    order.FMemo = std::string(64 * 1024, 'm');  // needs new pages
    EXPECT_FALSE(order.SaveOrderToDB(Store()));
    // A refused save leaves Uid at 0.
    EXPECT_EQ(order.Uid, 0);
    // The log line carries the clock's time, the store's error text and the order's text id.
    EXPECT_NE(
        LogText().find("2026-12-13 09:30:00 save order:" + std::string(reason) + " [order NEW1]"),
        std::string::npos)
        << LogText();
  }

  // The file must also pass an integrity check after the failure.
  void ExpectOnlyTheFirstOrder() {
    EXPECT_EQ(Scalar("SELECT group_concat(ORDERID) FROM ORDERFORM"), "KEEP1");
    EXPECT_EQ(Count("ORDERITEMS"), 2);
    EXPECT_EQ(testing::IntegrityOf(Store().DatabaseFile()), "ok");
  }
};

TEST_F(OrderStorageFailureTest, LockedByAnotherProcess) {
  // A second process holds a write on the same store folder until Finish is called.
  auto holder = testing::StartWriter(folder_.Path(), "lock");
  ASSERT_TRUE(holder);
  ExpectRefusedAndIntact("database is locked");
  holder->Finish();
  ExpectOnlyTheFirstOrder();
  TO2Order later = MakeOrder("NEW1");
  // The same id NEW1 saves once the lock is gone, so the failed attempt left nothing behind.
  EXPECT_TRUE(later.SaveOrderToDB(Store())) << "works again once the lock is gone";
}

TEST_F(OrderStorageFailureTest, ReadOnly) {
  // query_only makes this connection refuse writes; it is switched off again before the checks.
  Db().Execute("PRAGMA query_only = ON");
  ExpectRefusedAndIntact("attempt to write a readonly database");
  Db().Execute("PRAGMA query_only = OFF");
  ExpectOnlyTheFirstOrder();
}

TEST_F(OrderStorageFailureTest, FullDisk) {
  // The file may not grow: what a full disk does to SQLite.
  const std::string pages = Scalar("PRAGMA page_count");
  // Capping the file at its current page count makes any save that needs new pages fail like a
  // full disk, which is why the memo is 64 KiB.
  Db().Execute("PRAGMA max_page_count = " + pages);
  ExpectRefusedAndIntact("database or disk is full");
  ExpectOnlyTheFirstOrder();
}

TEST_F(OrderStorageFailureTest, CorruptFile) {
  // The store is closed before its file is overwritten, then reopened on the same folder with the
  // same clock.
  store_.reset();
  {
    // Scribble over every page but the first (the header stays, so the file still opens).
    std::fstream file(folder_ / "vuveri.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(file.tellg());
    file.seekp(4096);
    file << std::string(size - 4096, '\x5A');
  }
  store_ = std::make_unique<store::LocalStore>(folder_.Path(), [this] { return now_; });
  TO2Order order = MakeOrder("NEW1");
  // Saving reports the damage by returning false and logging it, while loading throws
  // DatabaseError instead of returning false.
  EXPECT_FALSE(order.SaveOrderToDB(Store()));
  EXPECT_NE(LogText().find("save order:database disk image is malformed"), std::string::npos)
      << LogText();
  TO2Order loaded;
  EXPECT_THROW(loaded.LoadFromDB(Store(), 1, f_.menu, f_.tables), store::DatabaseError);
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
