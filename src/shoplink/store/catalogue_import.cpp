/*
 * Copies five catalogue lists into the store's tables inside one Transaction. Each Copy function
 * prepares a single upsert. For every record it binds all parameters, runs the statement to
 * completion and resets it, so one compiled statement serves the whole list. ImportCatalogue first
 * refreshes the taste, area and table lists, then runs the copies in order and fills ImportCounts
 * from what they return.
 */
#include "shoplink/store/catalogue_import.h"

#include "catalogue/utf8.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::store {

namespace {

using catalogue::Utf8;

// The last `count` bytes: codes are ASCII ("09" + "03" gives "03").
std::string_view LastBytes(std::string_view text, std::size_t count) {
  // A text no longer than count comes back whole: "5" stays "5", and an empty text stays empty.
  return text.size() <= count ? text : text.substr(text.size() - count);
}

int CopyTastes(Database& db, const catalogue::TKouwMgr& tastes) {
  Query upsert = db.Prepare(
      "INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE,REQ_QCODE,PARENTID) "
      "VALUES(@ID,@NAME,@TYPE,@QCODE,@KOUWLB) ON CONFLICT(REQ_ID) DO UPDATE SET "
      "REQ_NAME=excluded.REQ_NAME,REQ_TYPE=excluded.REQ_TYPE,REQ_QCODE=excluded.REQ_QCODE,"
      "PARENTID=excluded.PARENTID");
  // Every parameter is bound again for each record, because Reset keeps the previous record's
  // bindings.
  for (const auto& taste : tastes) {
    upsert.Bind("@ID", Utf8(taste->ID))
        .Bind("@NAME", Utf8(taste->Name))
        .Bind("@TYPE", taste->iType)
        .Bind("@QCODE", Utf8(taste->Code))
        .Bind("@KOUWLB", Utf8(taste->KouwLB));
    // Execute steps until SQLite reports done, and Reset makes the same statement runnable for the
    // next record. Texts are bound with SQLITE_TRANSIENT, so SQLite holds its own copy before the
    // temporaries from Utf8 end.
    upsert.Execute();
    upsert.Reset();
  }
  // This is the list's own count, whether each record inserted a row or updated one.
  return tastes.Count();
}

int CopyCategories(Database& db, const catalogue::TCategoryList& categories) {
  // A big category and a category with the same two-byte code share a row: the first names it,
  // the second only renames it.
  Query upsert = db.Prepare(
      "INSERT INTO LEIB1(ID,NAME,PARENTID) VALUES(@ID,@NAME,@PARENTID) "
      "ON CONFLICT(ID) DO UPDATE SET NAME=excluded.NAME");
  for (const auto& category : categories) {
    // A category that is its own parent gets an empty PARENTID text, not NULL; any other category
    // keeps the last two bytes of its ParentID, so "A1B2" becomes "B2". On conflict only NAME
    // changes, so PARENTID stays as the first record set it.
    const std::string_view parent =
        category->ParentID == category->ID ? std::string_view() : LastBytes(category->ParentID, 2);
    upsert.Bind("@ID", Utf8(LastBytes(category->ID, 2)))
        .Bind("@NAME", Utf8(category->Name))
        .Bind("@PARENTID", Utf8(parent));
    upsert.Execute();
    upsert.Reset();
  }
  return categories.Count();
}

int CopyDishes(Database& db, const catalogue::TMenuList& menu, const platform::LocalTime& at) {
  Query upsert = db.Prepare(
      "INSERT INTO CAIP(ID,NAME,ENAME,CateID,QCode,Unit,Price,Taste,TastePrice,bVarQty,bVarPrice,"
      "bVarName,bTaste,bOnline,[DESC],lastmodify) VALUES(@ID,@NAME,@ENAME,@LeibID,@QCode,@Unit,"
      "@Price,@Taste,@Tasteprice,@bVarQty,@bVarPrice,@bVarName,@bTaste,@bOnline,@Desc,@NOW) "
      "ON CONFLICT(ID) DO UPDATE SET NAME=excluded.NAME,ENAME=excluded.ENAME,"
      "CateID=excluded.CateID,QCode=excluded.QCode,Unit=excluded.Unit,Price=excluded.Price,"
      "Taste=excluded.Taste,TastePrice=excluded.TastePrice,bVarQty=excluded.bVarQty,"
      "bVarPrice=excluded.bVarPrice,bVarName=excluded.bVarName,bTaste=excluded.bTaste,"
      "bOnline=excluded.bOnline,[DESC]=excluded.[DESC]");
  // A dish inserted now carries the import's time; an update leaves its time as it was.
  const std::string now = StoreTime(at);
  int copied = 0;
  for (const auto& dish : menu) {
    // The free-name dish is skipped and not counted, so the dish count can be below the menu's
    // size.
    if (dish->PID() == menu.CustCaipID) continue;
    upsert.Bind("@ID", Utf8(dish->PID()))
        .Bind("@NAME", Utf8(dish->Name1()))
        .Bind("@ENAME", Utf8(dish->Name2()))
        .Bind("@LeibID", Utf8(LastBytes(dish->Category(), 2)))
        .Bind("@QCode", Utf8(dish->QCode()))
        .Bind("@Unit", Utf8(dish->Units()))
        .Bind("@Price", dish->Price().ToDouble())
        .Bind("@Taste", Utf8(dish->ZuofID()))
        .Bind("@Tasteprice", Utf8(dish->ZuofPrice()))
        .Bind("@bVarQty", dish->IsVarQty ? 1 : 0)
        .Bind("@bVarPrice", dish->VariantPrice ? 1 : 0)
        .Bind("@bVarName", dish->Custom ? 1 : 0)
        .Bind("@bTaste", dish->MultiZuof ? 1 : 0)
        .Bind("@bOnline", dish->IsTime ? 1 : 0)
        .Bind("@Desc", Utf8(dish->Name3()))
        .Bind("@NOW", now);
    upsert.Execute();
    upsert.Reset();
    ++copied;
  }
  return copied;
}

int CopyAreas(Database& db, const catalogue::TDeptList& areas) {
  Query upsert = db.Prepare(
      "INSERT INTO KONGJ(ID,NAME) VALUES(@ID,@NAME) "
      "ON CONFLICT(ID) DO UPDATE SET NAME=excluded.NAME");
  for (const auto& area : areas) {
    upsert.Bind("@ID", Utf8(area->ID)).Bind("@NAME", Utf8(area->Name));
    upsert.Execute();
    upsert.Reset();
  }
  return areas.Count();
}

int CopyTables(Database& db, const catalogue::TZuotList& tables) {
  Query upsert = db.Prepare(
      "INSERT INTO ZHUOT(DESK_ID,DESKNAME,DESKCATE,DESK_AREAID) VALUES(@ID,@NAME,@CATE,@DEPT) "
      "ON CONFLICT(DESK_ID) DO UPDATE SET DESKNAME=excluded.DESKNAME,"
      "DESKCATE=excluded.DESKCATE,DESK_AREAID=excluded.DESK_AREAID");
  for (const auto& table : tables) {
    upsert.Bind("@ID", Utf8(table->ID))
        .Bind("@NAME", Utf8(table->Name))
        .Bind("@CATE", Utf8(table->DeskType))
        .Bind("@DEPT", Utf8(table->DeptID));
    upsert.Execute();
    upsert.Reset();
  }
  return tables.Count();
}

}  // namespace

ImportCounts ImportCatalogue(Database& db, catalogue::Catalogue& source,
                             const platform::LocalTime& at) {
  catalogue::TKouwMgr& tastes = source.GetKouwMgr();
  catalogue::TDeptList& areas = source.GetDeptList();
  catalogue::TZuotList& tables = source.GetZuotList();
  // Only these three lists are refreshed, and before the transaction begins; the category list and
  // the menu are read as source holds them.
  tastes.Refresh();
  areas.refresh();
  tables.refresh();
  ImportCounts counts;
  // If any copy throws, the Transaction's destructor undoes every row written so far. When the
  // caller already had a transaction open, it undoes only its own savepoint.
  Transaction transaction(db);
  counts.tastes = CopyTastes(db, tastes);
  counts.categories = CopyCategories(db, source.GetCategoryList());
  counts.dishes = CopyDishes(db, source.MenuList(), at);
  counts.areas = CopyAreas(db, areas);
  counts.tables = CopyTables(db, tables);
  // A failing commit also throws, and the destructor then rolls back.
  transaction.Commit();
  return counts;
}

}  // namespace orvanta::shoplink::store
