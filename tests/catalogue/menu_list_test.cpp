/*
 * Tests how a dish file becomes a TMenuList: fixed-width columns are cut into dish fields, lines
 * without a dish are skipped, and a free-name dish whose identifier depends on the Variant is
 * appended last. It also covers lookups by code, by identifier and by name prefix, and loading
 * from a folder with extension names read from an INI file and with named menus. Every parse ends
 * with that appended dish, so each count is one more than the dishes in the file.
 */
#include "catalogue/menu_list.h"

#include <gtest/gtest.h>

#include "catalogue/dish_extensions.h"
#include "catalogue/file_names.h"
#include "catalogue/utf8.h"
#include "catalogue_files.h"

namespace orvanta::catalogue {
namespace {
using testing::CatalogueFolder;
using testing::G;
using testing::Lines;
using testing::Pad;

// The loaded fields of a dish, comparable as a whole.
struct DishView {
  std::string PID, GdsCode, Name1, price, Units, Category, QCode, ZuofID, ZuofPrice;
  bool IsVarQty = false, VariantPrice = false, MultiZuof = false, Custom = false;
  bool operator==(const DishView&) const = default;
};

// Copies each text view into an owned string and turns the price into text, so two views compare
// by value.
DishView ViewOf(const TProduct& p) {
  auto text = [](std::string_view t) { return std::string(t); };
  return {text(p.PID()),
          text(p.GdsCode()),
          text(p.Name1()),
          p.Price().ToString(),
          text(p.Units()),
          text(p.Category()),
          text(p.QCode()),
          text(p.ZuofID()),
          text(p.ZuofPrice()),
          p.IsVarQty,
          p.VariantPrice,
          p.MultiZuof,
          p.Custom};
}

void PrintTo(const DishView& d, std::ostream* os) {
  *os << "{" << d.PID << "|" << d.GdsCode << "|" << Utf8(d.Name1) << "|" << d.price << "|"
      << Utf8(d.Units) << "|" << d.Category << "|" << d.QCode << "|" << d.ZuofID << "|"
      << d.ZuofPrice << "|" << d.IsVarQty << d.VariantPrice << d.MultiZuof << d.Custom << "}";
}

// The second argument of ParseDishFile is left null here, and the default Variant is Shoplink,
// whose free-name dish is "199999".
TMenuList Parse(std::string_view bytes, Variant variant = Variant::Shoplink) {
  TMenuList menu(variant);
  ParseDishFile(bytes, nullptr, menu);
  return menu;
}

std::string Dish(DishRow row) { return WriteRow(row); }

// Columns are laid out as code 5 bytes, category 2, name 20, price 9 and unit 8, then one flag
// byte at offset 44, 45 taste bytes and the quick code from byte 91. A category is prefixed with
// "09", so "01" becomes "0901" and a missing one becomes "09". With three tastes and no surcharge
// column, ZuofPrice gets one comma fewer than there are tastes (",,"), and with 15 tastes it gets
// 14.
TEST(DishFile, ColumnsBecomeDishFields) {
  const std::string unit = Pad(G("份"), 4) + Pad(G("份"), 4);
  const std::string tastes15 = "001002003004005006007008009010011012013014015";
  // A foreign writer that cut bytes blindly: the name column holds "A", nine characters and the
  // first byte of the tenth, whose second byte starts the price column.
  const std::string cutName = "A" + G("一二三四五六七八九十");  // 21 bytes
  struct Case {
    const char* what;
    std::string line;
    DishView expected;
  } cases[] = {
      {"all columns",
       Dish({.code = "00001",
             .category = "01",
             .name = G("宫保鸡丁"),
             .price = "28.5",
             .unit = unit,
             .flags = "6",
             .tastes = "001002003",
             .quickCode = "GBJD"}),
       {"00001", "00001", G("宫保鸡丁"), "28.5", G("份"), "0901", "GBJD", "001,002,003", ",,",
        false, true, true, false}},
      {"long identifier wins over the code",
       Dish({.code = "00002",
             .category = "02",
             .name = "X",
             .price = "3",
             .longId = "100000000002"}),
       {"100000000002", "00002", "X", "3", "", "0902", "", "", "", false, false, false, false}},
      {"unit halves that differ keep all 8 bytes, trimmed",
       Dish({.code = "00003", .unit = Pad(G("份"), 4) + Pad(G("碗"), 4)}),
       {"00003", "00003", "", "0", G("份") + "  " + G("碗"), "09", "", "", "", false, false, false,
        false}},
      {"an incomplete taste piece is ignored; one taste needs no comma",
       Dish({.code = "00004", .tastes = "00100"}),
       {"00004", "00004", "", "0", "", "09", "", "001", "", false, false, false, false}},
      {"a surcharge column is kept as it is",
       Dish({.code = "00005", .tastes = "001002", .surcharges = "1,2.5"}),
       {"00005", "00005", "", "0", "", "09", "", "001,002", "1,2.5", false, false, false, false}},
      {"flag 9 is a weighed free-name dish",
       Dish({.code = "00006", .flags = "9"}),
       {"00006", "00006", "", "0", "", "09", "", "", "", true, true, false, true}},
      {"a flag that is no number is 0; a price that is none is 0",
       Dish({.code = "00007", .price = "12,5", .flags = "x"}),
       {"00007", "00007", "", "0", "", "09", "", "", "", false, false, false, false}},
      {"a 10-byte line: code and category only",
       "0000101   ",
       {"00001", "00001", "", "0", "", "0901", "", "", "", false, false, false, false}},
      {"a 44-byte line ends with the unit",
       Pad("00008"
           "03" +
               Pad(G("鱼"), 20) + Pad("9.9", 9),
           36) +
           unit,
       {"00008", "00008", G("鱼"), "9.9", G("份"), "0903", "", "", "", false, false, false, false}},
      {"45 taste bytes hold 15 tastes; byte 91 starts the quick code",
       Pad("00009", 44) + "0" + tastes15 + "Q",
       {"00009", "00009", "", "0", "", "09", "Q",
        "001,002,003,004,005,006,007,008,009,010,011,012,013,014,015", std::string(14, ','), false,
        false, false, false}},
      {"a character cut by the name column keeps its first byte; the price is spoiled",
       "00010"
       "04" +
           cutName + "8.5",
       {"00010", "00010", cutName.substr(0, 20), "0", "", "0904", "", "", "", false, false, false,
        false}},
  };
  // Each case is parsed on its own, so index 0 is always the dish from the line, and every dish
  // must get price flag "G".
  for (const Case& c : cases) {
    TMenuList menu = Parse(c.line);
    ASSERT_EQ(menu.Count(), 2) << c.what;  // the dish and the free-name dish
    EXPECT_EQ(ViewOf(menu[0]), c.expected) << c.what;
    EXPECT_EQ(menu[0].PriceFlag(), "G") << c.what;
  }
}

// The name bytes are stored exactly as read; only the conversion to UTF-8 puts replacement
// characters where the bytes do not decode.
TEST(DishFile, BytesThatAreNotGbkAreKeptAndConvertWithReplacements) {
  const std::string name =
      "\x81\x20"
      "ab\xFF";
  TMenuList menu = Parse(
      "00001"
      "01" +
      name);
  ASSERT_EQ(menu.Count(), 2);
  EXPECT_EQ(menu[0].Name1(), name);
  const std::string utf8 = Utf8(menu[0].Name1());
  EXPECT_NE(utf8.find("ab"), std::string::npos);
  EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
}

// A line needs at least 10 bytes and either a code or an identifier at offset 160. An identifier
// alone makes a dish whose PID is that identifier. Lines ended by LF alone, and a last line with
// no ending, are still read.
TEST(DishFile, LinesWithoutDishesAreSkipped) {
  const std::string bytes =
      Lines({"",
             "000010199",                                    // 9 bytes
             Pad("", 30),                                    // no code, no identifier
             "0000201 Tea", Pad("", 160) + "100000000003"})  // identifier only
      + "0000401 four\n0000501 last";                        // LF alone; an unended last line
  TMenuList menu = Parse(bytes);
  std::vector<std::string> pids;
  for (const auto& dish : menu) pids.emplace_back(dish->PID());
  EXPECT_EQ(pids, (std::vector<std::string>{"00002", "100000000003", "00004", "00005", "199999"}));
  EXPECT_EQ(menu[2].Name1(), "four");
  EXPECT_EQ(menu[3].Name1(), "last");
}

// Waiterhub gives the free-name dish "99999" and Shoplink gives "199999". CustCaipID always names
// the appended dish, even when a dish in the file is also flagged 8.
TEST(DishFile, FreeNameDishEndsTheMenuInBothPrograms) {
  const std::string flagged = WriteRow(DishRow{.code = "00001", .flags = "8"});
  struct Case {
    Variant variant;
    std::string id;
  } cases[] = {{Variant::Waiterhub, "99999"}, {Variant::Shoplink, "199999"}};
  for (const Case& c : cases) {
    TMenuList menu = Parse(Lines({flagged}), c.variant);
    ASSERT_EQ(menu.Count(), 2);
    const TProduct& free = menu.Last();
    EXPECT_EQ(free.PID(), c.id);
    EXPECT_EQ(free.GdsCode(), c.id);
    EXPECT_EQ(free.Name1(), G("★"));
    EXPECT_TRUE(free.Custom && free.VariantPrice);
    EXPECT_FALSE(free.IsVarQty || free.MultiZuof || free.IsSet);
    EXPECT_EQ(free.Price().Units(), 0);
    EXPECT_EQ(free.Category(), "");
    // A dish flagged 8 in the file is a free-name dish too, but the menu's one is the last.
    EXPECT_TRUE(menu[0].Custom);
    EXPECT_EQ(menu.CustCaipID, c.id);
    EXPECT_EQ(menu.IndexOf(menu.CustCaipID), 1);
  }
}

// IndexOf chooses by length: 5 bytes are looked up among codes, 6 or more among identifiers.
// "ABCDE" is 5 bytes long, so it misses, even though it is dish 1's identifier; the base
// TProductList::IndexOf, which searches identifiers, finds it.
TEST(MenuIndex, ShortTextsAreCodesLongOnesIdentifiers) {
  TMenuList menu = Parse(Lines({WriteRow(DishRow{.code = "00001", .longId = "100000000001"}),
                                WriteRow(DishRow{.code = "00002", .longId = "ABCDE"}),
                                WriteRow(DishRow{.code = "00003"}),
                                WriteRow(DishRow{.code = "00003", .longId = "200000"})}));
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"00001", 0},         // a code
      {"100000000001", 0},  // an identifier
      {"ABCDE", -1},        // 5 bytes: searched among codes, where it is not
      {"00002", 1},
      {"00003", 2},  // the first dish with that code
      {"200000", 3},
      {"199999", 4},  // the free-name dish by identifier
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(menu.IndexOf(c.text), c.expected) << c.text;
  EXPECT_EQ(menu.TProductList::IndexOf(std::string_view("ABCDE")), 1);
  EXPECT_EQ(menu.IndexofCode("00003"), 2);
}

// An exact match returns the first such dish at once. Otherwise the last dish whose name starts
// with the text wins: for "鸡", dishes 0, 1, 3 and 4 match, so the result is 4. An empty text
// matches nothing.
TEST(MenuIndex, NamePrefixSearch) {
  TProductList list;
  for (const char* name : {"鸡丁饭", "鸡丁", "牛肉", "鸡丁", "鸡丁面", "牛肉汤"})
    list.Add().SetName1(G(name));
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"鸡丁", 1},  // the first exact match, at once
      {"鸡", 4},    // no exact match: the last dish that begins with it
      {"牛肉", 2}, {"牛肉汤", 5}, {"羊", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(list.IndexofName(G(c.name)), c.expected) << c.name;
}

// A missing dish file is created empty, and the menu then holds only the free-name dish.
TEST(MenuFolder, MissingDishFileIsCreatedEmpty) {
  CatalogueFolder folder;
  TMenuList menu(folder.Source(Variant::Waiterhub), "", "", 0);
  EXPECT_EQ(menu.Count(), 1);
  EXPECT_EQ(menu[0].PID(), "99999");
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "txt" / "菜品表.TXT"));
}

// The dish file is found whatever the case of its folder and name. Extension sections are matched
// ignoring case, and a CRLF inside a text becomes two spaces. Refresh reads the file again and
// replaces every dish.
TEST(MenuFolder, ReadsTheDishFileAnyCaseAndTheExtensionsOnce) {
  CatalogueFolder folder;
  folder.Put("TXT\\菜品表.txt", Lines({WriteRow(DishRow{.code = "00001", .name = G("鱼")}),
                                       WriteRow(DishRow{.code = "00002", .longId = "PX-2"})}));
  platform::IniFile ini = OpenDishExtensions(folder.Path());
  WriteDishExtension(ini, "00001", {"Fish", "Fresh\r\nfrom the lake"});
  WriteDishExtension(ini, "px-2", {"Tea", ""});  // section names ignore case

  TMenuList menu(folder.Source(Variant::Shoplink), "", "", 45000);
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(menu[0].Name2(), "Fish");
  EXPECT_EQ(menu[0].Name3(), "Fresh  from the lake");
  EXPECT_EQ(menu[1].Name2(), "Tea");
  EXPECT_EQ(menu[1].Name3(), "");
  EXPECT_EQ(menu.Date, 45000);

  folder.Put("TXT\\菜品表.txt", Lines({WriteRow(DishRow{.code = "00003"})}));
  menu.Refresh();
  ASSERT_EQ(menu.Count(), 2);
  EXPECT_EQ(menu[0].PID(), "00003");
}

// A named menu is read from txt\<name>.txt matched ignoring case, and the Canb argument is kept as
// given. Names with no file, or containing ".." or a slash, throw runtime_error, and a menu built
// without a folder throws logic_error on Refresh.
TEST(MenuFolder, NamedMenus) {
  CatalogueFolder folder;
  folder.Put("txt\\lunch.txt", Lines({WriteRow(DishRow{.code = "00007"})}));
  TMenuList lunch(folder.Source(Variant::Waiterhub), "LUNCH", "2", 0);
  ASSERT_EQ(lunch.Count(), 2);
  EXPECT_EQ(lunch[0].PID(), "00007");
  EXPECT_EQ(lunch.Canb, "2");

  for (const char* bad : {"dinner", "..\\lunch", "a/b"}) {
    EXPECT_THROW(TMenuList(folder.Source(Variant::Waiterhub), bad, "", 0), std::runtime_error)
        << bad;
  }
  EXPECT_THROW(TMenuList(Variant::Waiterhub).Refresh(), std::logic_error);
}

}  // namespace
}  // namespace orvanta::catalogue
