// Orders stored in ORDERFORM and their lines in ORDERITEMS, and read back from there.
#include <algorithm>
#include <limits>
#include <memory>

#include "catalogue/utf8.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/order_lines.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::bridge {

namespace {

using store::Query;

// Clamps a 64-bit column value into int range instead of letting the cast wrap. Example:
// 3000000000 becomes 2147483647.
int ToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Binds the eleven header parameters shared by the UPDATE and the INSERT; the total is stored as a
// real number.
void BindHeader(Query& query, const TO2Order& order) {
  query.Bind("@ORDERID", order.FOrderID)
      .Bind("@ADDR", order.FAddress)
      .Bind("@ORDERMEMO", order.FMemo)
      .Bind("@TYPE", order.FType)
      .Bind("@STAT", order.Fstate)
      .Bind("@RENS", order.FRens)
      .Bind("@CUSTOMER", order.FUserName)
      .Bind("@OPERATOR", order.Fwaiterid)
      .Bind("@TEL", order.FTel)
      .Bind("@DESKID", order.FtableId)
      .Bind("@TOTALPRICE", order.FTotal.ToDouble());
}

}  // namespace

// Writes the order and its lines in one transaction. An existing ORDERFORM row with the same
// ORDERID is updated and its lines deleted; otherwise a row is inserted with the operator's next
// serial. The lines are then inserted keyed by the row's UID, not by the platform's order id. Any
// exception is logged and gives false, and Uid stays as it was because it is set only after
// Commit.
bool TO2Order::SaveOrderToDB(store::LocalStore& store) {
  store::Database& db = store.Db();
  try {
    store::Transaction transaction(db);
    std::int64_t uid = 0;
    {
      // With several rows sharing the order id, ORDER BY UID makes the lowest UID the one whose
      // lines are replaced.
      Query find = db.Prepare("SELECT UID FROM ORDERFORM WHERE ORDERID=@ORDERID ORDER BY UID");
      find.Bind("@ORDERID", FOrderID);
      if (find.Step()) uid = find.Int(0);
    }
    if (uid != 0) {
      Query update = db.Prepare(
          "UPDATE ORDERFORM SET ORDERMEMO=@ORDERMEMO,ADDR=@ADDR,TYPE=@TYPE,STATE=@STAT,"
          "PEOPLES=@RENS,CUSTOMER=@CUSTOMER,OPERATOR=@OPERATOR,TEL=@TEL,DESKID=@DESKID,"
          "TOTALPRICE=@TOTALPRICE WHERE ORDERID=@ORDERID");
      BindHeader(update, *this);
      update.Execute();
      // The platform's latest version of the order replaces the lines stored before.
      Query drop = db.Prepare("DELETE FROM ORDERITEMS WHERE ORDERID=@UID");
      drop.Bind("@UID", uid);
      drop.Execute();
    } else {
      // The new row gets one more than the largest OPERATORSN stored for this operator, with names
      // compared without case. Example: stored 4 and 7 give 8.
      std::int64_t serial = 0;
      {
        Query last = db.Prepare(
            "SELECT MAX(OPERATORSN) FROM ORDERFORM WHERE OPERATOR=@OPERATOR COLLATE NOCASE");
        last.Bind("@OPERATOR", Fwaiterid);
        if (last.Step()) serial = last.Int(0);
      }
      Query insert = db.Prepare(
          "INSERT INTO ORDERFORM(ORDERID,ORDERMEMO,ADDR,TYPE,STATE,PEOPLES,CUSTOMER,OPERATOR,TEL,"
          "DESKID,TOTALPRICE,OPERATORSN,ODATE) VALUES(@ORDERID,@ORDERMEMO,@ADDR,@TYPE,@STAT,"
          "@RENS,@CUSTOMER,@OPERATOR,@TEL,@DESKID,@TOTALPRICE,@OPERATORSN,@ODATE)");
      BindHeader(insert, *this);
      insert.Bind("@OPERATORSN", serial + 1);
      // The time the order was first stored.
      insert.Bind("@ODATE", store::StoreTime(store.Now()));
      insert.Execute();
      // The new row's UID is the key its lines are stored under.
      uid = db.LastInsertRowId();
    }
    // One prepared statement serves every line; Reset after each Execute lets it be bound and run
    // again.
    Query line = db.Prepare(
        "INSERT INTO ORDERITEMS(ORDERID,GDSID,PRICE,QTY,AMOUNT,UNIT,REQ,ReqInput) "
        "VALUES(@ORDERID,@GDSID,@PRICE,@QTY,@AMOUNT,@UNIT,@REQ,@REQI)");
    for (const auto& item : SellItems) {
      const double price = item->Price().ToDouble();
      // A quantity that does not read as a number is stored as 0, and so is its amount. Example:
      // price 12.5 with qty "2" stores QTY 2 and AMOUNT 25.
      const double quantity = text::FloatDef(item->Details().Size, 0);
      line.Bind("@ORDERID", uid)
          .Bind("@GDSID", item->PID())
          .Bind("@PRICE", price)
          .Bind("@QTY", quantity)
          .Bind("@AMOUNT", quantity * price)
          .Bind("@UNIT", item->Units())
          .Bind("@REQ", item->Details().Container)
          .Bind("@REQI", item->Name1());
      line.Execute();
      line.Reset();
    }
    transaction.Commit();
    Uid = uid;
    return true;
  } catch (const std::exception& e) {
    store.Log().Event("save order:" + std::string(e.what()) + " [order " + store::ForLog(FOrderID) +
                      "]");
    return false;
  }
}

// Rebuilds an order from the row with this UID and its ORDERITEMS, returning false only when that
// row is missing. It reads into a fresh TO2Order and calls Adopt only after all rows are read.
// Database errors are not caught here; they escape to the caller before anything is adopted.
bool TO2Order::LoadFromDB(store::LocalStore& store, std::int64_t uid,
                          const catalogue::TMenuList& menu, const catalogue::TZuotList& tables) {
  store::Database& db = store.Db();
  Query row = db.Prepare("SELECT * FROM ORDERFORM WHERE UID=@UID");
  row.Bind("@UID", uid);
  if (!row.Step()) return false;

  TO2Order read;
  read.FOrderID = row.Text("ORDERID");
  read.FUserName = row.Text("CUSTOMER");
  read.FTel = row.Text("TEL");
  read.FAddress = row.Text("ADDR");
  read.FtableId = row.Text("DESKID");
  read.FTotal = MoneyFromReal(row.Real("TOTALPRICE"));
  read.FType = ToInt(row.Int("TYPE"));
  read.Fstate = ToInt(row.Int("STATE"));
  read.FRens = ToInt(row.Int("PEOPLES"));
  read.Fwaiterid = row.Text("OPERATOR");
  read.FMemo = row.Text("ORDERMEMO");
  // DESKID holds the table id. The name comes from the table list when the id is known there;
  // otherwise the id serves as the name.
  const int table = tables.IndexOf(text::Utf8ToGbk(read.FtableId));
  read.FtableName = table >= 0 ? catalogue::Utf8(tables[table].Name) : read.FtableId;

  std::vector<std::unique_ptr<catalogue::TProduct>> lines;
  // Lines are read by column position: 0 the code, 2 the quantity, 3 the line's own price, 4 its
  // unit, 6 the memo and 7 ReqInput as the name. ORDER BY A.ID returns them in the order they were
  // inserted.
  Query items = db.Prepare(
      "SELECT GDSID,NAME,QTY,A.PRICE,A.UNIT, Caip.unit cUnit,REQ, ReqInput FROM ORDERITEMS A "
      "LEFT OUTER JOIN CAIP ON CAIP.ID=GDSID WHERE ORDERID=@UID ORDER BY A.ID");
  items.Bind("@UID", uid);
  while (items.Step()) {
    auto line = std::make_unique<catalogue::TProduct>();
    const std::string code = items.Text(0);
    const int dish = FindMenuDish(menu, code);
    // A dish found on the menu fills the line's other fields; the stored code, name, price,
    // quantity, unit and memo then override them.
    if (dish >= 0) CopyMenuDish(menu[dish], *line);
    line->SetPID(code);
    line->SetName1(items.Text(7));
    line->SetPrice(MoneyFromReal(items.Real(3)));
    // The stored real quantity is turned back into its shortest decimal text through the money
    // type. Example: 2.0 becomes "2".
    line->EditDetails().Size = MoneyFromReal(items.Real(2)).ToString();
    line->SetUnits(items.Text(4));
    line->EditDetails().Container = items.Text(6);
    lines.push_back(std::move(line));
  }

  Adopt(read, lines);
  Uid = uid;
  return true;
}

}  // namespace orvanta::shoplink::bridge
