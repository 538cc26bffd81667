/*
 * Maps CAIP rows to the list rows DishRow and ListedDish and to full TProduct values, and writes a
 * TProduct back through one shared parameter binding. Flags are stored as integers and read back
 * through Flag; prices are stored as REAL and converted through Currency.
 */
#include "shoplink/menu/dishes.h"

#include <sqlite3.h>

namespace orvanta::shoplink::menu {
namespace {

using store::Query;

// ReadRow reads columns 0 to 10 by position and AllDishRows reads 11 as the category, so the order
// here must match both.
constexpr char kRowColumns[] =
    "ID,Name,Unit,QCode,Price,wxID,bVarPrice,bVarName,bRecommend,bOnline,bTakeout,CateID";

// A stored Boolean counts only when it holds 1 (text "1" included).
bool Flag(const Query& q, int column) { return !q.IsNull(column) && q.Int(column) == 1; }

DishRow ReadRow(const Query& q) {
  DishRow row;
  row.id = q.Text(0);
  row.name = q.Text(1);
  row.unit = q.Text(2);
  row.quickCode = q.Text(3);
  row.price = text::Currency::FromDouble(q.Real(4));
  row.platformId = q.Text(5);
  row.variablePrice = Flag(q, 6);
  row.freeName = Flag(q, 7);
  row.recommended = Flag(q, 8);
  row.online = Flag(q, 9);
  row.takeout = Flag(q, 10);
  return row;
}

// Binds every name that both InsertDish and UpdateDish use; UpdateDish adds @OLDID and InsertDish
// adds @NOW. Neither statement writes wxID, bRecommend or bTakeout.
void BindDish(Query& q, const catalogue::TProduct& dish) {
  q.Bind("@ID", dish.PID())
      .Bind("@NAME", dish.Name1())
      .Bind("@ENAME", dish.Name2())
      .Bind("@LeibID", dish.Category())
      .Bind("@QCode", dish.QCode())
      .Bind("@Unit", dish.Units())
      .Bind("@Price", dish.Price().ToDouble())
      .Bind("@Taste", dish.ZuofID())
      .Bind("@Tasteprice", dish.ZuofPrice())
      .Bind("@bVarQty", dish.IsVarQty ? 1 : 0)
      .Bind("@bVarPrice", dish.VariantPrice ? 1 : 0)
      .Bind("@bVarName", dish.Custom ? 1 : 0)
      .Bind("@bTaste", dish.MultiZuof ? 1 : 0)
      .Bind("@bOnline", dish.IsTime ? 1 : 0)
      .Bind("@Desc", dish.Name3());
}

}  // namespace

std::vector<DishRow> DishRowsInCategory(store::Database& db, std::string_view categoryId) {
  Query q = db.Prepare(std::string("SELECT ") + kRowColumns + " FROM CAIP WHERE CateID=@CATE");
  q.Bind("@CATE", categoryId);
  std::vector<DishRow> rows;
  while (q.Step()) rows.push_back(ReadRow(q));
  return rows;
}

std::vector<ListedDish> AllDishRows(store::Database& db) {
  Query q = db.Prepare(std::string("SELECT ") + kRowColumns + " FROM CAIP ORDER BY ID");
  std::vector<ListedDish> rows;
  while (q.Step()) rows.push_back({ReadRow(q), q.Text(11)});
  return rows;
}

std::optional<catalogue::TProduct> LoadDish(store::Database& db, std::string_view id) {
  Query q = db.Prepare(
      "SELECT ID,Name,EName,[DESC],Unit,QCode,Price,CateID,bVarName,bVarPrice,bTaste,bVarQty,"
      "bOnline,Taste,TastePrice FROM CAIP WHERE ID=@ID");
  q.Bind("@ID", id);
  // An unknown id gives nullopt rather than an empty dish.
  if (!q.Step()) return std::nullopt;
  catalogue::TProduct dish;
  catalogue::DishTexts texts;
  const std::string code = q.Text(0), name = q.Text(1), english = q.Text(2), desc = q.Text(3),
                    unit = q.Text(4), quick = q.Text(5), category = q.Text(7), tastes = q.Text(13),
                    surcharges = q.Text(14);
  using catalogue::DishText;
  texts[DishText::PID] = code;
  // The stored code fills both PID and GdsCode, so a loaded dish carries the same code in both.
  texts[DishText::GdsCode] = code;
  texts[DishText::Name1] = name;
  texts[DishText::Name2] = english;
  texts[DishText::Name3] = desc;
  texts[DishText::Units] = unit;
  texts[DishText::QCode] = quick;
  texts[DishText::Category] = category;
  texts[DishText::ZuofID] = tastes;
  texts[DishText::ZuofPrice] = surcharges;
  // All texts are set in one call; price and flags come from positions 6 and 8 to 12, column 7
  // having gone into Category.
  dish.SetTexts(texts);
  dish.SetPrice(text::Currency::FromDouble(q.Real(6)));
  dish.Custom = Flag(q, 8);
  dish.VariantPrice = Flag(q, 9);
  dish.MultiZuof = Flag(q, 10);
  dish.IsVarQty = Flag(q, 11);
  // bOnline is read into IsTime, matching BindDish, which writes IsTime to bOnline.
  dish.IsTime = Flag(q, 12);
  return dish;
}

bool DishExists(store::Database& db, std::string_view id) {
  Query q = db.Prepare("SELECT COUNT(*) FROM CAIP WHERE ID=@ID");
  q.Bind("@ID", id);
  // No row or a count of 0 gives false.
  return q.Step() && q.Int(0) > 0;
}

void InsertDish(store::Database& db, const catalogue::TProduct& dish, std::string_view now) {
  Query q = db.Prepare(
      "INSERT INTO Caip(ID,NAME,ENAME,CateID,QCode,Unit,Price,Taste,Tasteprice,bVarQty,bVarPrice,"
      "bVarName,bTaste,bOnline,[Desc],lastmodify) "
      "VALUES(@ID,@NAME,@ENAME,@LeibID,@QCode,@Unit,@Price,"
      "@Taste,@Tasteprice,@bVarQty,@bVarPrice,@bVarName,@bTaste,@bOnline,@Desc,@NOW)");
  BindDish(q, dish);
  // Only the insert writes lastmodify; UpdateDish leaves it as stored.
  q.Bind("@NOW", now);
  q.Execute();
}

void UpdateDish(store::Database& db, std::string_view oldId, const catalogue::TProduct& dish) {
  Query q = db.Prepare(
      "UPDATE Caip SET ID=@ID,NAME=@NAME,ENAME=@ENAME,CateID=@LeibID,QCode=@QCode,Unit=@Unit,"
      "Price=@Price,Taste=@Taste,Tasteprice=@Tasteprice,bVarQty=@bVarQty,bVarPrice=@bVarPrice,"
      "bVarName=@bVarName,bTaste=@bTaste,bOnline=@bOnline,[Desc]=@Desc WHERE ID=@OLDID");
  BindDish(q, dish);
  // Matching on oldId lets the code change, since the SET list rewrites ID along with the rest.
  q.Bind("@OLDID", oldId);
  q.Execute();
}

int DeleteDish(store::Database& db, std::string_view id) {
  Query q = db.Prepare("DELETE FROM CAIP WHERE ID=@ID");
  q.Bind("@ID", id);
  q.Execute();
  // sqlite3_changes counts the rows changed by the last completed statement on this connection, so
  // 0 means no row had that id.
  return sqlite3_changes(db.Handle());
}

}  // namespace orvanta::shoplink::menu
