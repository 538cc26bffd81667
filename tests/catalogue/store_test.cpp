/*
 * Checks how set-meal header and content rows become a store list over a menu, mostly without
 * files. Load parses in-memory dish, category, header and content rows into one Loaded. ViewOf
 * flattens the resulting entries into StoreView values that compare and print as a whole. The
 * tests cover grouping and marker entries per variant, which set dishes get marked or created in
 * the menu, absent header or content data, and reloading from a folder with refresh.
 */
#include "catalogue/store.h"

#include <gtest/gtest.h>

#include "catalogue/file_names.h"
#include "catalogue/utf8.h"
#include "catalogue_files.h"

namespace orvanta::catalogue {
namespace {
using testing::G;
using testing::Pad;
using testing::RowsOf;

// Every field is a string, so a whole list compares with == and, through PrintTo, prints entry by
// entry when an expectation fails.
struct StoreView {
  std::string Account, Code, Qty, Fax, Telephone, Memo, SQty, MailBox, Address;
  bool operator==(const StoreView&) const = default;
};
// Telephone and MailBox hold text built with G in these tests, so they go through Utf8 to print
// readably.
void PrintTo(const StoreView& s, std::ostream* os) {
  *os << "{" << s.Account << "|" << s.Code << "|" << s.Qty << "|" << s.Fax << "|"
      << Utf8(s.Telephone) << "|" << s.Memo << "|" << s.SQty << "|" << Utf8(s.MailBox) << "|"
      << s.Address << "}";
}
// Keeps the list's order, so the comparisons check order as well as contents.
std::vector<StoreView> ViewOf(const TStoreList& list) {
  std::vector<StoreView> out;
  for (const auto& s : list) {
    out.push_back({s->Account, s->Code, s->Qty, s->Fax, s->Telephone, s->Memo, s->SQty, s->MailBox,
                   s->Address});
  }
  return out;
}

// The unit of 00002 is 碗 padded to 4 followed by another 碗; the expected set entries show it as 碗
// alone.
const std::string kDishes = RowsOf<DishRow>({
    {.code = "00001", .name = G("宫保鸡丁"), .price = "28", .unit = G("份")},
    {.code = "00002", .name = G("米饭"), .price = "2", .unit = Pad(G("碗"), 4) + G("碗")},
    {.code = "00003", .name = G("可乐"), .price = "5"},
    {.code = "00010", .name = G("商务套餐"), .price = "58"},
    {.code = "00011", .name = G("早餐"), .price = "15"},
    {.code = "00012", .name = G("情侣套餐"), .price = "88"},
});
// Columns: set identifier, name, marker. Sets 01, 02 and 05 find dishes 00010, 00012 and 00011 by
// name; 04 and 06 name no dish and get one created with the identifier as its code.
const std::string kHeaders = RowsOf<SetHeaderRow>({
    {"01", G("商务套餐"), "S"},  // found by name
    {"02", G("情侣套餐"), "X"},
    {"03", "", "M"},             // no dish and no name
    {"04", G("家庭套餐"), ""},   // no dish and no contents
    {"05", G("早餐"), "M"},      // no contents
    {"06", G("节日套餐"), "S"},  // no dish, but contents
    {"  ", G("商务套餐"), "S"},  // no identifier: names no set
});
// As the expected entries show, the columns are: set, dish, quantity, the value kept as Fax, unit
// (the dish's own unit when empty), group code, and the value kept as SQty. Rows of one group fold
// into one entry, so group 02 of set 01 yields 00002 with its three alternatives listed in
// MailBox.
const std::string kContents = RowsOf<SetContentRow>({
    {"01", "00001", "1", "0", "", "01", ""},
    {"01", "00002", "1", "0", "", "02", "2"},  // a new group of the same set
    {"01", "00003", "1", "0", "", "02", ""},
    {"01", "00001", "1", "0", G("例"), "02", ""},
    {"02", "00001", "1", "", "", "", ""},  // no group code: each line its own group
    {"02", "00002", "1", "", "", "", ""},
    {"03", "00001", "1", "", "", "01", ""},
    {"03", "00002", "1", "", "", "01", ""},
    {"09", "00001", "1", "", "", "01", ""},  // no header
    {"06", "00003", "2", "5", "", "01", ""},
});

struct Loaded {
  TMenuList menu;
  TCategoryList categories{{}};
  // The lambda captures this, so a Loaded must stay where it was built; Load hands it out through
  // unique_ptr.
  TStoreList sets{{}, {[this]() -> TMenuList& { return menu; }, nullptr}};

  explicit Loaded(Variant variant) : menu(variant) {}
};

// Builds the menu, then the sets over it, without files.
std::unique_ptr<Loaded> Load(Variant variant, std::optional<std::string_view> headers,
                             std::optional<std::string_view> contents) {
  auto loaded = std::make_unique<Loaded>(variant);
  ParseDishFile(kDishes, nullptr, loaded->menu);
  ParseCategoryFiles(std::nullopt, RowsOf<CategoryRow>({{"01", "A", ""}, {"02", "B", ""}}),
                     loaded->categories);
  ParseSetFiles(headers, contents, variant, loaded->menu, &loaded->categories, loaded->sets);
  return loaded;
}

TEST(SetMeals, GroupsAlternativesAndMarkers) {
  const StoreView business1{"01", "00001", "1", "0", G("份"), "01", "", "", "00010"};
  const StoreView business2{
      "01",    "00002",
      "2",     "0",
      G("碗"), "02",
      "2",     "00002,1," + G("碗") + ";00003,1," + G("份") + ";00001,1," + G("例") + ";",
      "00010"};
  // With no group code each line is its own group, coded 4 and 5, the rows' zero-based positions
  // in kContents.
  const StoreView lovers1{"02", "00001", "1", "", G("份"), "4", "", "", "00012"};
  const StoreView lovers2{"02", "00002", "1", "", G("碗"), "5", "", "", "00012"};
  const StoreView festival{"06", "00003", "2", "5", G("份"), "01", "", "", "06"};
  // Headers without contents still get one entry, with an empty code and quantity -1.
  const StoreView family{"04", "", "-1", "", "", "", "", "", "04"};
  const StoreView breakfast{"05", "", "-1", "", "", "", "", "", "00011"};
  struct Case {
    Variant variant;
    std::vector<StoreView> expected;
  } cases[] = {
      // shoplink creates no dish for a nameless header: set 03's lines are dropped, the second
      // one too rather than joining set 02's last group.
      {Variant::Shoplink, {business1, business2, lovers1, lovers2, festival, family, breakfast}},
      {Variant::Waiterhub,
       {business1,
        business2,
        lovers1,
        lovers2,
        {"03", "00001", "1", "", G("份"), "01", "",
         "00001,1," + G("份") + ";00002,1," + G("碗") + ";", "03"},
        festival,
        family,
        breakfast}},
  };
  for (const Case& c : cases) {
    auto loaded = Load(c.variant, kHeaders, kContents);
    EXPECT_EQ(ViewOf(loaded->sets), c.expected);
    // Maps a set dish's code to its set identifier; a component dish's code gives an empty result.
    EXPECT_EQ(loaded->sets.findAccountByPid("00010"), "01");
    EXPECT_EQ(loaded->sets.findAccountByPid("00001"), "");
    // The breakfast marker comes last in both variants, so its index is the list size minus one: 6
    // for Shoplink, 7 for Waiterhub.
    EXPECT_EQ(loaded->sets.IndexOfAddress("00011"), static_cast<int>(c.expected.size()) - 1);
  }
}

TEST(SetMeals, SetDishesAreMarkedFlaggedOrCreated) {
  struct Dish {
    const char* pid;
    std::string name;
    const char* price;
    std::string category4, category;
    bool inStock, custom;
  };
  struct Case {
    Variant variant;
    std::vector<Dish> expected;
  } cases[] = {
      {Variant::Shoplink,
       {{"00010", G("商务套餐"), "58", "S", "09", true, false},
        {"00012", G("情侣套餐"), "0", "X", "09", false, true},
        {"00011", G("早餐"), "15", "M", "09", false, true},
        {"06", G("节日套餐"), "0", "S", "", true, false},
        {"04", G("家庭套餐"), "0", "", "", false, false}}},  // created in the header stage
      // waiterhub applies only S and X (without Custom); created dishes join the last category.
      {Variant::Waiterhub,
       {{"00010", G("商务套餐"), "58", "S", "09", true, false},
        {"00012", G("情侣套餐"), "0", "X", "09", false, false},
        {"00011", G("早餐"), "15", "M", "09", false, false},
        {"03", "", "0", "M", "0902", false, false},
        {"06", G("节日套餐"), "0", "S", "0902", true, false},
        {"04", G("家庭套餐"), "0", "", "0902", false, false}}},
  };
  for (const Case& c : cases) {
    auto loaded = Load(c.variant, kHeaders, kContents);
    const TMenuList& menu = loaded->menu;
    // There are seven dishes before any set, as contentsOnly shows. Three sets reuse existing
    // dishes and the rest are created: 7 + 5 - 3 = 9 for Shoplink, 7 + 6 - 3 = 10 for Waiterhub.
    ASSERT_EQ(menu.Count(), 7 + static_cast<int>(c.expected.size()) - 3);
    for (const Dish& d : c.expected) {
      const int at = menu.TProductList::IndexOf(std::string_view(d.pid));
      ASSERT_GE(at, 0) << d.pid;
      const TProduct& dish = menu[at];
      EXPECT_TRUE(dish.IsSet) << d.pid;
      EXPECT_EQ(dish.Name1(), d.name) << d.pid;
      EXPECT_EQ(dish.Price().ToString(), d.price) << d.pid;
      EXPECT_EQ(dish.Category4(), d.category4) << d.pid;
      EXPECT_EQ(dish.Category(), d.category) << d.pid;
      EXPECT_EQ(dish.InStock, d.inStock) << d.pid;
      EXPECT_EQ(dish.Custom, d.custom) << d.pid;
    }
    EXPECT_FALSE(menu[0].IsSet);
    // Created set dishes carry their identifier as the code, so later lookups find them.
    EXPECT_EQ(menu.IndexOf("06"), menu.TProductList::IndexOf(std::string_view("06")));
  }
}

TEST(SetMeals, MissingFilesEndTheContentStage) {
  // Without contents every header still gets its set dish and a marker.
  auto headersOnly = Load(Variant::Shoplink, kHeaders, std::nullopt);
  std::vector<std::string> accounts;
  for (const auto& s : headersOnly->sets) accounts.push_back(s->Account + "=" + s->Address);
  // In Shoplink, header 03 (no name) and the blank identifier give no entry, leaving five.
  EXPECT_EQ(accounts,
            (std::vector<std::string>{"01=00010", "02=00012", "04=04", "05=00011", "06=06"}));
  // Without headers there is nothing to load.
  auto contentsOnly = Load(Variant::Waiterhub, std::nullopt, kContents);
  // No sets and no created dishes, so the menu keeps its seven.
  EXPECT_EQ(contentsOnly->sets.Count(), 0);
  EXPECT_EQ(contentsOnly->menu.Count(), 7);
}

TEST(SetMeals, RefreshReadsTheFolderAgain) {
  testing::CatalogueFolder folder;
  folder.Put(files::kDishes, kDishes);
  folder.Put(files::kSetHeaders, kHeaders);
  TMenuList menu(folder.Source(Variant::Shoplink), "", "", 0);
  TStoreList sets(folder.Source(Variant::Shoplink), {[&]() -> TMenuList& { return menu; }, {}});
  // Only the header file exists yet, giving the five header-only entries of the Shoplink case.
  EXPECT_EQ(sets.Count(), 5);
  folder.Put(files::kSetContents, kContents);
  sets.refresh();
  // Seven, the same list as the Shoplink case of GroupsAlternativesAndMarkers.
  EXPECT_EQ(sets.Count(), 7);
  EXPECT_EQ(menu.Count(), 9) << "set dishes created once, not again on refresh";
}

}  // namespace
}  // namespace orvanta::catalogue
