/*
 * Reads and edits the LEIB1 category rows and counts CAIP dishes and LEIB1 children by category.
 * The counts let a caller check whether a category is still used before DeleteCategory, which
 * removes the row whatever they are.
 */
#include "shoplink/menu/categories.h"

namespace orvanta::shoplink::menu {

namespace {

// Columns are read by name, so each SELECT must return ID, Name, EName and ParentID under those
// names.
std::vector<Category> ReadCategories(store::Query& query) {
  std::vector<Category> categories;
  while (query.Step()) {
    categories.push_back(
        {query.Text("ID"), query.Text("Name"), query.Text("EName"), query.Text("ParentID")});
  }
  return categories;
}

// Every statement passed in must use the single parameter @ID; no row gives 0.
std::int64_t Count(store::Database& db, std::string_view sql, std::string_view id) {
  store::Query query = db.Prepare(sql);
  query.Bind("@ID", id);
  return query.Step() ? query.Int(0) : 0;
}

}  // namespace

std::vector<Category> AllCategories(store::Database& db) {
  store::Query query =
      db.Prepare("SELECT ID,Name,EName,ParentID FROM LEIB1 ORDER BY COALESCE(ParentID,'') || ID");
  return ReadCategories(query);
}

std::vector<Category> CategoriesUnder(store::Database& db, std::string_view parentId) {
  // COALESCE lets a NULL ParentID match an empty parentId, so both forms count as top-level.
  store::Query query = db.Prepare(
      "SELECT ID,Name,EName,ParentID FROM LEIB1 WHERE COALESCE(ParentID,'')=@PARENT "
      "ORDER BY rowid");
  query.Bind("@PARENT", parentId);
  return ReadCategories(query);
}

void InsertCategory(store::Database& db, const Category& category) {
  db.Prepare("INSERT INTO LEIB1(ID,Name,EName,ParentID) VALUES(@ID,@NAME,@ENAME,@PARENT)")
      .Bind("@ID", category.id)
      .Bind("@NAME", category.name)
      .Bind("@ENAME", category.englishName)
      .Bind("@PARENT", category.parentId)
      .Execute();
}

void UpdateCategory(store::Database& db, std::string_view oldId, const Category& category) {
  // ParentID is not in the SET list, so an update never moves a category to another parent.
  db.Prepare("UPDATE LEIB1 SET ID=@ID,Name=@NAME,EName=@ENAME WHERE ID=@OLDID")
      .Bind("@ID", category.id)
      .Bind("@NAME", category.name)
      .Bind("@ENAME", category.englishName)
      .Bind("@OLDID", oldId)
      .Execute();
}

std::int64_t DishesInCategory(store::Database& db, std::string_view id) {
  return Count(db, "SELECT COUNT(*) FROM CAIP WHERE CateID=@ID", id);
}

std::int64_t SubCategoriesOf(store::Database& db, std::string_view id) {
  return Count(db, "SELECT COUNT(*) FROM LEIB1 WHERE ParentID=@ID", id);
}

void DeleteCategory(store::Database& db, std::string_view id) {
  db.Prepare("DELETE FROM LEIB1 WHERE ID=@ID").Bind("@ID", id).Execute();
}

}  // namespace orvanta::shoplink::menu
