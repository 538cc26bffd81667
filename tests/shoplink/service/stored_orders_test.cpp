// The stored-order queries of the order manager against a real SQLite store: the search by order
// date and phone fragment (a typed "%", "_", quote or backslash matches itself), an order's lines,
// contacts and remark.
#include "shoplink/service/stored_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::service {
namespace {

// Adds helpers that seed orders and run searches on top of the store fixture. Every seeded order
// gets the same customer, table, guests, total and two-line memo.
class StoredOrdersTest : public testing::StoreFixture {
 protected:
  // Returns the row id SQLite assigns. Lines, Contacts and Memo take this id as the order's key,
  // not the ORDERID text.
  std::int64_t AddOrder(const std::string& orderId, const std::string& odate,
                        const std::string& tel, int type = 0) {
    store::Query insert = Db().Prepare(
        "INSERT INTO "
        "ORDERFORM(ORDERID,ODATE,TEL,TYPE,CUSTOMER,DESKID,PEOPLES,TOTALPRICE,ORDERMEMO) "
        "VALUES(@ID,@ODATE,@TEL,@TYPE,'王小姐','0101',2,76.5,'少辣\n不要香菜')");
    insert.Bind("@ID", orderId).Bind("@ODATE", odate).Bind("@TEL", tel).Bind("@TYPE", type);
    insert.Execute();
    return Db().LastInsertRowId();
  }

  // Keeps only the order ids, in the order Search returns them.
  std::vector<std::string> Found(const OrderSearch& search) {
    std::vector<std::string> ids;
    for (const StoredOrderRow& row : StoredOrders(Db()).Search(search)) ids.push_back(row.orderId);
    return ids;
  }
};

TEST_F(StoredOrdersTest, SearchByDateAndPhoneFragment) {
  AddOrder("A1", "2026-12-12 23:59:59", "13800138000");
  AddOrder("A2", "2026-12-13 00:00:00", "13900139000");
  AddOrder("A3", "2026-12-13 18:30:00", "021-5555");
  AddOrder("A4", "2026-12-14 00:00:00", "13800138001");
  struct Case {
    OrderSearch search;
    std::vector<std::string> ids;  // newest first
  };
  // A date covers the whole day, from that day's 00:00:00 up to but not including the next day's.
  // So for 2026-12-13, A1 at 23:59:59 on the 12th and A4 at midnight on the 14th fall outside.
  const Case cases[] = {
      {{"", ""}, {"A4", "A3", "A2", "A1"}},
      {{"2026-12-13", ""}, {"A3", "A2"}},  // an empty phone box filters by date only
      {{"", "138"}, {"A4", "A1"}},
      {{"2026-12-14", "138"}, {"A4"}},
      {{"2026-12-11", ""}, {}},
      {{"", "5555"}, {"A3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search.date + "|" + c.search.phone);
    EXPECT_EQ(Found(c.search), c.ids);
  }
}

TEST_F(StoredOrdersTest, HostilePhoneTextMatchesOnlyItself) {
  AddOrder("plain", "2026-12-13 10:00:00", "13800138000");
  AddOrder("percent", "2026-12-13 10:00:00", "138%00");
  AddOrder("underscore", "2026-12-13 10:00:00", "138_00");
  AddOrder("quote", "2026-12-13 10:00:00", "138'00");
  AddOrder("backslash", "2026-12-13 10:00:00", "138\\00");
  struct Case {
    const char* phone;
    std::vector<std::string> ids;
  };
  // Each fragment is matched literally inside TEL through LikeContaining's escaping, so quotes and
  // LIKE wildcards find only the number that contains them.
  const Case cases[] = {
      {"%", {"percent"}},
      {"_", {"underscore"}},
      {"8_0", {"underscore"}},  // "_" is no wildcard:
                                // 13800138000 does not
                                // match
      {"'", {"quote"}},
      {"' OR '1'='1", {}},
      {"\\", {"backslash"}},
      {"%' --", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    EXPECT_EQ(Found({"", c.phone}), c.ids);
  }
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM"), "5") << "the stored orders stay intact";
}

TEST_F(StoredOrdersTest, RowsCarryTheGridsTexts) {
  // The phone holds a control byte to check that it gets blanked. The three types are 0, 1 and the
  // unknown 7.
  const std::int64_t dineIn = AddOrder("D1", "2026-12-13 12:00:00",
                                       "1\x01"
                                       "38",
                                       0);
  AddOrder("T1", "2026-12-13 12:01:00", "", 1);
  AddOrder("X1", "2026-12-13 12:02:00", "", 7);
  const std::vector<StoredOrderRow> rows = StoredOrders(Db()).Search({});
  ASSERT_EQ(rows.size(), 3u);
  // Rows come newest first, so X1 (type 7, shown empty) leads and the dine-in order D1 comes last.
  EXPECT_EQ(rows[0].type, "");
  EXPECT_EQ(rows[1].type, "外卖");
  EXPECT_EQ(rows[2].type, "堂吃");
  EXPECT_EQ(rows[2].uid, dineIn);
  EXPECT_EQ(rows[2].phone, "1 38") << "control characters become blanks";
  EXPECT_EQ(rows[2].orderTime, "2026-12-13 12:00:00");
  EXPECT_EQ(rows[2].table, "0101");
  EXPECT_EQ(rows[2].guests, "2");
  EXPECT_EQ(rows[2].total, "76.5");
}

TEST_F(StoredOrdersTest, TheListIsBounded) {
  for (int i = 0; i < 30; ++i) AddOrder("N" + std::to_string(i), "2026-12-13 10:00:00", "1");
  // The second argument caps the number of rows. All 30 orders share one date, yet N29 comes
  // first, so ties go to the latest insert.
  const std::vector<StoredOrderRow> rows = StoredOrders(Db()).Search({}, 10);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().orderId, "N29");
}

TEST_F(StoredOrdersTest, ADateThatIsNoDayIsRefused) {
  // Each text fails a different check: a day past the month's end, an unpadded month, another
  // layout, trailing text, and letters. Search throws on them rather than running the query.
  for (const char* date :
       {"2026-02-30", "2026-1-01", "13.12.2026", "2026-12-13'--", "abcdefghij"}) {
    EXPECT_FALSE(IsDateText(date)) << date;
    EXPECT_THROW(StoredOrders(Db()).Search({date, ""}), std::invalid_argument) << date;
  }
  EXPECT_TRUE(IsDateText("2028-02-29"));
  // NextDay rolls over into the next year and includes the leap day of 2028.
  EXPECT_EQ(NextDay("2026-12-31"), "2027-01-01");
  EXPECT_EQ(NextDay("2028-02-28"), "2028-02-29");
}

TEST_F(StoredOrdersTest, LinesContactsAndRemarkOfOneOrder) {
  const std::int64_t uid = AddOrder("L1", "2026-12-13 12:00:00", "138");
  const std::int64_t other = AddOrder("L2", "2026-12-13 12:00:00", "139");
  Db().Execute("INSERT INTO CAIP(ID,Name,Unit,Price) VALUES('01001','宫保鸡丁','份',38)");
  Db().Execute("INSERT INTO CAIP(ID,Name,Unit,Price) VALUES('01002','夫妻肺片','例',32)");
  // One prepared insert is reused for every line; Reset after Execute lets it be bound and run
  // again.
  store::Query line = Db().Prepare(
      "INSERT INTO ORDERITEMS(ORDERID,GDSID,PRICE,QTY,AMOUNT,UNIT,REQ,ReqInput) "
      "VALUES(@UID,@GDS,@PRICE,@QTY,0,@UNIT,@REQ,@REQI)");
  auto addLine = [&](std::int64_t order, const char* gds, double price, double qty,
                     const char* unit, const char* req, const char* reqi) {
    line.Bind("@UID", order).Bind("@GDS", gds).Bind("@PRICE", price).Bind("@QTY", qty);
    line.Bind("@UNIT", unit).Bind("@REQ", req).Bind("@REQI", reqi);
    line.Execute();
    line.Reset();
  };
  addLine(uid, "01001", 38, 2, "", "微辣", "宫保鸡丁");
  addLine(uid, "01002", 32, 1.5, "半份", "", "");
  addLine(other, "01001", 38, 9, "", "", "");
  // Only the two lines of uid come back, numbered from 1 in insert order, with the dish name taken
  // from CAIP by GDSID.
  const std::vector<OrderLineRow> lines = StoredOrders(Db()).Lines(uid);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 1);
  EXPECT_EQ(lines[0].code, "01001");
  EXPECT_EQ(lines[0].name, "宫保鸡丁");
  EXPECT_EQ(lines[0].quantity, "2");
  EXPECT_EQ(lines[0].price, "38");
  EXPECT_EQ(lines[0].unit, "份") << "the dish's unit when the line has none";
  // The requirement is REQ followed directly by ReqInput, with nothing in between.
  EXPECT_EQ(lines[0].requirement, "微辣宫保鸡丁");
  EXPECT_EQ(lines[1].number, 2);
  EXPECT_EQ(lines[1].quantity, "1.5");
  EXPECT_EQ(lines[1].unit, "半份");

  // Three contacts are added, two of them for uid. Contacts formats each of uid's rows as one line
  // and leaves out the other order's row.
  Db().Execute(
      "INSERT INTO ORDERCONTACTS(ORDERID,NAME,COMPANY,TEL,EMAIL,ADDR) VALUES"
      "(" +
      std::to_string(uid) +
      ",'李四','qpmv','139','li@example.com','总部'),"
      "(" +
      std::to_string(uid) +
      ",'张三','某公司','138','z@example.com','人民路8号'),"
      "(" +
      std::to_string(other) + ",'别人','','','','')");
  EXPECT_EQ(
      StoredOrders(Db()).Contacts(uid),
      (std::vector<std::string>{"业务员:李四email:li@example.com",
                                "客户:张三  某公司 tel:138 addr:人民路8号 email:z@example.com"}));
  EXPECT_EQ(StoredOrders(Db()).Memo(uid), "少辣\n不要香菜");
  // An unknown order id gives an empty list of lines rather than an error.
  EXPECT_TRUE(StoredOrders(Db()).Lines(999).empty());
}

TEST(StoredOrderSearchSql, OnlyTheConditionsWithAValueTakePart) {
  // SearchSql adds a WHERE only when the date or the phone has a value. LikeContaining wraps the
  // text in % and puts a backslash before each %, _ and backslash.
  EXPECT_EQ(SearchSql({}).find("WHERE"), std::string::npos);
  EXPECT_NE(SearchSql({"2026-12-13", ""}).find("WHERE ODATE>=@RIQ AND ODATE<@NEXTDAY ORDER"),
            std::string::npos);
  EXPECT_NE(SearchSql({"", "1"}).find("WHERE TEL LIKE @PHONE ESCAPE"), std::string::npos);
  EXPECT_EQ(LikeContaining("1%_\\"), "%1\\%\\_\\\\%");
}

}  // namespace
}  // namespace orvanta::shoplink::service
