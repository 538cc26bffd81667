// Areas, categories, tables, extra units and return reasons.
#include <gtest/gtest.h>

#include "catalogue/canb.h"
#include "catalogue/category.h"
#include "catalogue/dept.h"
#include "catalogue/file_names.h"
#include "catalogue/menu_list.h"
#include "catalogue/unit.h"
#include "catalogue/utf8.h"
#include "catalogue/zuot.h"
#include "catalogue_files.h"

namespace orvanta::catalogue {
namespace {
using testing::CatalogueFolder;
using testing::G;
using testing::Lines;
using testing::RowsOf;

// With no file, an empty file or only blank lines, the list still holds one area "01", so callers
// always have an area to fall back on.
TEST(Areas, TheListIsNeverEmpty) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"no file", std::nullopt, {{"01", G("餐厅")}}},
      {"empty file", "", {{"01", G("餐厅")}}},
      {"blank lines only", "\r\n  \r\n", {{"01", G("餐厅")}}},
      {"areas",
       RowsOf<AreaRow>({{"01", G("大厅")}, {"02", G("二楼包间")}}),
       {{"01", G("大厅")}, {"02", G("二楼包间")}}},
  };
  // Each case gets a fresh folder and writes the file only when the case has one, so "no file"
  // really reads a missing file.
  for (const Case& c : cases) {
    CatalogueFolder folder;
    if (c.file) folder.Put(files::kAreas, *c.file);
    TDeptList areas(folder.Source(Variant::Waiterhub));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& a : areas) got.emplace_back(a->ID, a->Name);
    EXPECT_EQ(got, c.expected) << c.what;
    // The last expected ID must be found at its position; with the single default area that is 0.
    EXPECT_EQ(areas.IndexOf(c.expected.back().first), static_cast<int>(c.expected.size()) - 1);
    EXPECT_EQ(areas.IndexOf("99"), -1);
  }
}

struct CategoryView {
  std::string ID, Name, ParentID;
  bool operator==(const CategoryView&) const = default;
};
// GoogleTest uses this to print values in failed comparisons, and names go through Utf8 so they
// are readable.
void PrintTo(const CategoryView& c, std::ostream* os) {
  *os << "{" << c.ID << " " << Utf8(c.Name) << " " << c.ParentID << "}";
}
// Besides building the view, checks that every loaded category has CateType 3 and is not stopped.
std::vector<CategoryView> ViewOf(const TCategoryList& list) {
  std::vector<CategoryView> out;
  for (const auto& c : list) {
    EXPECT_EQ(c->CateType, 3);
    EXPECT_FALSE(c->IsStoped);
    out.push_back({c->ID, c->Name, c->ParentID});
  }
  return out;
}

// Big category "1" has members, so it becomes "991" and its categories "0911" and "0912" point to
// it. Big category "3" has no members and becomes "093". "31" has no group and is its own parent.
// The second "11" is dropped.
TEST(Categories, BigCategoriesGroupTheCategories) {
  const std::string big =
      RowsOf<BigCategoryRow>({{"1", G("热菜")}, {"2", G("酒水")}, {"3", G("凉菜")}});
  // The group column is compared untrimmed with the group's trimmed code; these lines end right
  // after their one-byte group code.
  const std::string categories = Lines({
      "11" + testing::Pad(G("川菜"), 10) + "1", "12" + testing::Pad(G("粤菜"), 10) + "1",
      "21" + testing::Pad(G("啤酒"), 10) + "2", "31" + testing::Pad(G("其他"), 10),  // no group
      "11" + testing::Pad(G("重复"), 10),  // already listed
  });
  TCategoryList list({});
  ParseCategoryFiles(big, categories, list);
  EXPECT_EQ(ViewOf(list), (std::vector<CategoryView>{
                              {"991", G("热菜"), "991"},
                              {"0911", G("川菜"), "991"},
                              {"0912", G("粤菜"), "991"},
                              {"992", G("酒水"), "992"},
                              {"0921", G("啤酒"), "992"},
                              {"093", G("凉菜"), "093"},  // a group without categories
                              {"0931", G("其他"), "0931"},
                          }));
}

// A parent is taken only if it was already read: "03" names "04", which comes later, so it stays
// at the top. "05" naming itself gives the same result as having no parent.
TEST(Categories, WithoutBigCategoriesOnlyEarlierCategoriesAreParents) {
  const std::string categories = RowsOf<CategoryRow>({
      {"01", G("热菜"), ""},
      {"02", G("川菜"), "01"},
      {"03", G("汤"), "04"},  // its parent comes later: it stands at the top
      {"04", G("炖品"), ""},
      {"05", G("自己"), "05"},
  });
  TCategoryList list({});
  ParseCategoryFiles(std::nullopt, categories, list);
  EXPECT_EQ(ViewOf(list), (std::vector<CategoryView>{
                              {"0901", G("热菜"), "0901"},
                              {"0902", G("川菜"), "0901"},
                              {"0903", G("汤"), "0903"},
                              {"0904", G("炖品"), "0904"},
                              {"0905", G("自己"), "0905"},
                          }));
  // Parsing again replaces the list: big categories alone, without a category file, leave it
  // empty.
  ParseCategoryFiles(RowsOf<BigCategoryRow>({{"1", "x"}}), std::nullopt, list);
  EXPECT_EQ(list.Count(), 0) << "big categories without the category file load nothing";
}

// Building the list from a folder loads nothing; refresh reads the file.
TEST(Categories, FolderLoadingPadMenusAndDishes) {
  CatalogueFolder folder;
  folder.Put(files::kCategories, RowsOf<CategoryRow>({{"01", G("热菜"), ""}, {"02", "B", ""}}));
  TCategoryList list(folder.Source(Variant::Waiterhub));
  EXPECT_EQ(list.Count(), 0);
  list.refresh();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOf("0902"), 1);

  TMenuList menu(Variant::Waiterhub);
  // hasCaip is true only for a category that some dish names: the dish's "01" matches the first
  // category, "0901".
  ParseDishFile(Lines({WriteRow(DishRow{.code = "00001", .category = "01"})}), nullptr, menu);
  EXPECT_TRUE(list[0].hasCaip(menu));
  EXPECT_FALSE(list[1].hasCaip(menu));

  // LoadCaipuCate replaces the list with the pad menu's rows and keeps their IDs as written,
  // without the "09" prefix.
  list.LoadCaipuCate("txt\\类别菜谱00001.TXT");
  EXPECT_EQ(list.Count(), 2) << "a missing pad menu file changes nothing";
  folder.Put(
      *files::PadMenuCategories("00001"),
      RowsOf<PadMenuCategoryRow>({{"9901", G("推荐"), "9901"}, {"0901", G("热菜"), "9901"}}));
  list.LoadCaipuCate(*files::PadMenuCategories("00001"));
  EXPECT_EQ(ViewOf(list),
            (std::vector<CategoryView>{{"9901", G("推荐"), "9901"}, {"0901", G("热菜"), "9901"}}));
}

// A blank area, or a line that ends after the name, gets area "01"; DeskType is then empty and
// Code is always empty.
TEST(Tables, BlankAreaIsTheFirstArea) {
  CatalogueFolder folder;
  folder.Put(files::kTables, Lines({WriteRow(TableRow{"A01", G("一号桌"), "02", "T001"}),
                                    WriteRow(TableRow{"A02", G("二号桌"), "", "T002"}),
                                    "A03 " + G("三号桌")}));  // ends after the name
  TZuotList tables(folder.Source(Variant::Waiterhub));
  EXPECT_EQ(tables.Count(), 0);
  tables.refresh();
  ASSERT_EQ(tables.Count(), 3);
  struct Expected {
    const char* id;
    std::string name, area, type;
  } expected[] = {{"A01", G("一号桌"), "02", "T001"},
                  {"A02", G("二号桌"), "01", "T002"},
                  {"A03", G("三号桌"), "01", ""}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tables[i].ID, expected[i].id);
    EXPECT_EQ(tables[i].Name, expected[i].name);
    EXPECT_EQ(tables[i].DeptID, expected[i].area);
    EXPECT_EQ(tables[i].DeskType, expected[i].type);
    EXPECT_EQ(tables[i].Code, "");
  }
  // Name lookup needs the whole name: a prefix such as "三号" returns -1.
  EXPECT_EQ(tables.IndexOf("A02"), 1);
  EXPECT_EQ(tables.IndexOfName(G("三号桌")), 2);
  EXPECT_EQ(tables.IndexOfName(G("三号")), -1);
  tables[0].SetStat("1");
  tables[2].Stat = "3";
  // ClearStat empties every Stat, whether it was set through SetStat or directly.
  tables.ClearStat();
  for (const auto& t : tables) EXPECT_EQ(t->Stat, "");
}

// When a code and unit appear twice, the first row wins (18, not 99). A row with a long identifier
// is found by that identifier instead of the code. A missing pair gives the text "-1".
TEST(ExtraUnits, PriceOfAUnit) {
  TUnitList units({});
  ParseExtraUnitFile(RowsOf<ExtraUnitRow>({{"00001", G("半份"), "18", ""},
                                           {"00001", G("例"), "30", "100000000001"},
                                           {"00001", G("半份"), "99", ""}}),
                     units);
  struct Case {
    const char* id;
    std::string unit, price;
  } cases[] = {{"00001", G("半份"), "18"},       // the first of two
               {"100000000001", G("例"), "30"},  // the long identifier replaces the code
               {"00001", G("例"), "-1"},
               {"00002", G("半份"), "-1"}};
  for (const Case& c : cases) EXPECT_EQ(units.PriceOf(c.id, c.unit), c.price) << c.id;
}

// The hand-built row has the ID "2 " (2 bytes), a 20-byte name and the kind "02". IDs are not
// trimmed, so "2" does not find it.
TEST(ReturnReasons, IdsAreKeptAsTheyStand) {
  CatalogueFolder folder;
  folder.Put(files::kReturnReasons, Lines({WriteRow(ReturnReasonRow{"01", G("上错菜"), "1"}),
                                           "2 " + testing::Pad(G("太慢"), 20) + "02"}));
  TCanbList reasons(folder.Source(Variant::Waiterhub));
  reasons.refresh();
  ASSERT_EQ(reasons.Count(), 2);
  EXPECT_EQ(reasons.IndexOf("2 "), 1);
  EXPECT_EQ(reasons.IndexOf("2"), -1);
  EXPECT_EQ(reasons[1].Name, G("太慢"));
  EXPECT_EQ(reasons[1].Kind, "02");
}

}  // namespace
}  // namespace orvanta::catalogue
