#pragma once
// The dishes of CAIP: the rows of the dish window's grid, one dish read into a TProduct for the
// dish dialog, the dialog's insert and update, and the delete. Every value is bound.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product.h"
#include "shoplink/store/sqlite_database.h"
#include "text/currency.h"

namespace orvanta::shoplink::menu {

// Widths the catalogue export gives a dish's fields (bytes of GBK): longer values would be cut in
// the dish file the front desk and the gateways read.
inline constexpr int kDishCodeWidth = 5;
inline constexpr int kDishUnitWidth = 4;

// One dish as the dish window's grid shows it.
struct DishRow {
  std::string id;
  std::string name;
  std::string unit;
  std::string quickCode;
  text::Currency price;
  std::string platformId;  // wxID: the dish's identifier in the online store
  bool variablePrice = false;
  bool freeName = false;
  bool recommended = false;
  bool online = false;
  bool takeout = false;
};

// The dishes of a category, in the store's order.
std::vector<DishRow> DishRowsInCategory(store::Database& db, std::string_view categoryId);
// Every dish with its category, ordered by code.
struct ListedDish {
  DishRow row;
  std::string categoryId;
};
std::vector<ListedDish> AllDishRows(store::Database& db);

// The dish stored under `id` as the dish dialog edits it: PID and GdsCode the code, Name1 the
// name, Name2 the English name, Name3 the description, Category the category code, ZuofID the
// taste ids and ZuofPrice the surcharges as stored; a stored flag is true only when it holds 1.
std::optional<catalogue::TProduct> LoadDish(store::Database& db, std::string_view id);
bool DishExists(store::Database& db, std::string_view id);

// The dish dialog's writes, over the columns the dialog edits (the flags as 0 or 1, the price as a
// float). UpdateDish rewrites the dish stored under `oldId`; its code may change with it.
// `now` is the insert's time as the store writes it ("yyyy-mm-dd hh:nn:ss", lastmodify).
void InsertDish(store::Database& db, const catalogue::TProduct& dish, std::string_view now);
void UpdateDish(store::Database& db, std::string_view oldId, const catalogue::TProduct& dish);
// Deletes the dish row only (its extra units, surcharges and pictures stay); the rows deleted.
int DeleteDish(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
