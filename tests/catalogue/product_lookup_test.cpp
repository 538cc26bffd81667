#include "catalogue/product_lookup.h"

#include <gtest/gtest.h>

#include "catalogue/menu_list.h"
#include "support/gbk.h"

namespace orvanta::catalogue {
namespace {
using orvanta::testing::G;

// The lookup must answer exactly as the menu's own linear searches: duplicates, dishes appended
// after its pass, and texts it was not told about included.
TEST(ProductLookup, AnswersAsTheLinearSearches) {
  TMenuList menu(Variant::Shoplink);
  struct Dish {
    const char* pid;
    const char* code;
    const char* name;
  } dishes[] = {
      {"00001", "00001", "鸡丁"},
      {"100000000002", "00002", "鸡丁饭"},
      {"00003", "00003", "鸡"},
      {"100000000002", "00004", "鸡丁"},
      {"00005", "00001", "牛肉"},
      {"00006", "00006", ""},
      // Sorted by name these two come in the other order: the last match is still the later dish.
      {"00013", "00013", "套餐B"},
      {"00014", "00014", "套餐A"},
      // A one-byte name is a prefix of its own.
      {"00015", "00015", "xy"},
  };
  for (const Dish& d : dishes) {
    TProduct& p = menu.Add();
    p.SetPID(d.pid);
    p.SetGdsCode(d.code);
    p.SetName1(G(d.name));
  }
  const std::vector<std::string> ids = {"00001", "00002",  "00004", "100000000002",
                                        "",      "200000", "01"};
  const std::vector<std::string> names = {G("鸡丁"), G("鸡"), G("牛"),   G("鸡丁饭"),
                                          G("羊"),   "",      G("套餐"), "x"};
  const std::vector<std::string_view> idViews(ids.begin(), ids.end());
  const std::vector<std::string_view> nameViews(names.begin(), names.end());
  ProductLookup lookup(menu, idViews, nameViews);

  auto check = [&](const char* stage) {
    // "00009", "00005" and the names "牛肉", "套" were not announced.
    for (const char* text :
         {"00001", "00002", "00004", "00009", "100000000002", "00005", "", "200000", "01"}) {
      EXPECT_EQ(lookup.IndexOfMenuId(text), menu.IndexOf(text)) << stage << " id " << text;
      EXPECT_EQ(lookup.IndexofCode(text), menu.IndexofCode(text)) << stage << " code " << text;
    }
    for (const char* name : {"鸡丁", "鸡", "牛", "牛肉", "鸡丁饭", "羊", "", "套餐", "套", "x"}) {
      EXPECT_EQ(lookup.IndexofName(G(name)), menu.IndexofName(G(name))) << stage << " " << name;
    }
  };
  check("built");

  auto append = [&](const Dish& d) {
    TProduct& p = menu.Add();
    p.SetPID(d.pid);
    p.SetGdsCode(d.code);
    p.SetName1(G(d.name));
  };
  for (const Dish& d :
       {Dish{"200000", "01", "套餐"}, Dish{"00007", "00002", "鸡"}, Dish{"00008", "01", "套餐A"}}) {
    append(d);
  }
  check("a few appended");
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    append({("3000" + n).c_str(), i % 2 ? "00002" : ("7" + n).c_str(), i % 3 ? "牛" : "套餐"});
  }
  check("many appended");
}

}  // namespace
}  // namespace orvanta::catalogue
