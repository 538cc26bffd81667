#pragma once
// The dish categories of LEIB1: a top-level category has an empty parent, a second-level one the
// identifier of its top-level category.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

struct Category {
  std::string id;
  std::string name;
  std::string englishName;
  std::string parentId;  // empty for a top-level category
};

// Every category, each top-level one directly before its children (ordered by parent and id).
std::vector<Category> AllCategories(store::Database& db);
// The categories under one parent; an empty parent gives the top-level ones (a NULL parent counts
// as empty).
std::vector<Category> CategoriesUnder(store::Database& db, std::string_view parentId);

void InsertCategory(store::Database& db, const Category& category);
// Rewrites the category stored under oldId; its identifier may change with it.
void UpdateCategory(store::Database& db, std::string_view oldId, const Category& category);
std::int64_t DishesInCategory(store::Database& db, std::string_view id);
std::int64_t SubCategoriesOf(store::Database& db, std::string_view id);
void DeleteCategory(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
