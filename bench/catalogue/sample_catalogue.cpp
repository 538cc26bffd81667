/*
 * Writes a synthetic restaurant catalogue sized by SampleSize, every file through the catalogue's
 * own row writers and the dish extensions through its ini writer, with all texts turned into GBK.
 * Codes are zero-padded counters, so rows refer to one another: dishes to categories and taste
 * codes, set contents to dish codes, categories to big categories, tables to areas.
 * WriteSampleCatalogue runs the four writers in turn and returns the twelve file names a full load
 * reads.
 */
#include "sample_catalogue.h"

#include <array>
#include <cstdio>

#include "catalogue/dish_extensions.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "text/codec.h"

namespace orvanta::catalogue::bench {
namespace {

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// Zero-pads to `width`; wider values keep every digit, so Digits(7, 3) is "007".
std::string Digits(int value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Two-byte set identifiers: "00".."99", then "A0".."Z9".
std::string SetId(int i) {
  // 100 gives "A0", 109 "A9" and 110 "B0"; the letters reach 'Z' at 359, so 360 identifiers in
  // all.
  return i < 100 ? Digits(i, 2) : std::string(1, char('A' + (i - 100) / 10)) + char('0' + i % 10);
}

const std::array<const char*, 12> kStyles = {"宫保", "鱼香", "红烧", "清蒸", "干煸", "糖醋",
                                             "麻辣", "香煎", "白灼", "酸菜", "椒盐", "蒜蓉"};
const std::array<const char*, 12> kFoods = {"鸡丁", "肉丝", "鲈鱼", "豆腐", "排骨", "大虾",
                                            "牛肉", "茄子", "青菜", "羊排", "鸭",   "鱿鱼"};

// The style changes with every dish, the food every 12, and the suffix counts blocks of 144, so
// names do not repeat: i = 145 gives style 1, food 0, suffix 1.
std::string DishName(int i) {
  return G(kStyles[i % kStyles.size()]) + G(kFoods[(i / kStyles.size()) % kFoods.size()]) +
         std::to_string(i / 144);
}

void WriteDishes(const std::filesystem::path& folder, const SampleSize& size) {
  const std::string portion = G("份  份  ");
  const std::string twoUnits = G("份  碗  ");
  std::vector<DishRow> dishes;
  dishes.reserve(size.dishes);
  for (int i = 0; i < size.dishes; ++i) {
    DishRow dish;
    dish.code = Digits(i + 1, 5);
    dish.category = Digits(i % 40 + 1, 2);
    // The last dishes are set meals the set file names by name.
    dish.name = i >= size.dishes - size.sets / 2 ? G("套餐") + std::to_string(size.dishes - 1 - i)
                                                 : DishName(i);
    // Prices run from 8 to 197, with ".5" added when i is not a multiple of 3.
    dish.price = std::to_string(8 + i % 190) + (i % 3 ? ".5" : "");
    dish.unit = i % 10 ? portion : twoUnits;
    dish.flags = std::to_string(i % 8);
    const int tasteCount = i % 6;
    // Between 0 and 5 three-digit taste codes, joined with no separator.
    for (int t = 0; t < tasteCount; ++t) dish.tastes += Digits((i + t * 7) % size.tastes + 1, 3);
    dish.quickCode = "QC" + std::to_string(i);
    // "1" followed by one comma fewer than the dish has tastes.
    if (i % 20 == 0 && tasteCount > 1) dish.surcharges = "1" + std::string(tasteCount - 1, ',');
    // Odd dishes also get a 12-character long identifier.
    if (i % 2) dish.longId = "10" + Digits(i + 1, 10);
    dishes.push_back(std::move(dish));
  }
  WriteRowFile<DishRow>(folder, dishes);

  platform::IniFile ini = OpenDishExtensions(folder);
  for (int i = 0; i < size.dishExtensions; ++i) {
    // Extensions are spread evenly: 20,000 / 200 puts one on every 100th dish; the max keeps a
    // count of 0 from dividing by zero.
    const int dish = i * (size.dishes / std::max(size.dishExtensions, 1));
    // The identifier follows the dish rows: the long one for an odd dish, else the five-digit
    // code, so dish 200 gets "00201".
    const std::string pid = dish % 2 ? "10" + Digits(dish + 1, 10) : Digits(dish + 1, 5);
    WriteDishExtension(ini, pid, {"Dish " + std::to_string(dish), G("本店招牌，现点现做")});
  }
}

void WriteTastes(const std::filesystem::path& folder, const SampleSize& size) {
  std::vector<TasteGroupRow> groups;
  for (int g = 0; g < size.tasteGroups; ++g)
    groups.push_back({Digits(g + 1, 2), G("口味") + std::to_string(g)});
  WriteRowFile<TasteGroupRow>(folder, groups);
  std::vector<TasteRow> tastes;
  for (int t = 0; t < size.tastes; ++t) {
    // One taste in ten belongs to no group.
    const std::string group = t % 10 == 9 ? "" : Digits(t % size.tasteGroups + 1, 2);
    // Every fourth taste carries an extra text; the third column cycles through 0, 1 and 2.
    tastes.push_back({Digits(t + 1, 3), G("少辣") + std::to_string(t), "SL", group,
                      std::to_string(t % 3), t % 4 ? "" : G("微微辣一点") + std::to_string(t)});
  }
  WriteRowFile<TasteRow>(folder, tastes);
}

void WriteSets(const std::filesystem::path& folder, const SampleSize& size) {
  std::vector<SetHeaderRow> headers;
  std::vector<SetContentRow> contents;
  for (int s = 0; s < size.sets; ++s) {
    const std::string id = SetId(s);
    // Half of the set dishes are in the dish file, the others are created by loading.
    const std::string name =
        s < size.sets / 2 ? G("套餐") + std::to_string(s) : G("新套餐") + std::to_string(s);
    // The kind is "S", "X" or empty in turn.
    headers.push_back({id, name, s % 3 == 0 ? "S" : s % 3 == 1 ? "X" : ""});
    // Three groups: one fixed dish, a choice of two out of three, and one fixed dish.
    const int base = (s * 37) % (size.dishes - size.sets);
    contents.push_back({id, Digits(base + 1, 5), "1", "0", "", "01", ""});
    for (int k = 0; k < 3; ++k) {
      contents.push_back({id, Digits(base + 2 + k, 5), "1", "0", G("份"), "02", "2"});
    }
    contents.push_back({id, Digits(base + 6, 5), "1", "0", "", "03", ""});
  }
  WriteRowFile<SetHeaderRow>(folder, headers);
  WriteRowFile<SetContentRow>(folder, contents);
}

void WriteLookups(const std::filesystem::path& folder, const SampleSize& size) {
  std::vector<TableRow> tables;
  for (int t = 0; t < size.tables; ++t) {
    // Every seventh table has no area; the others cycle through areas 01 to 05, the five written
    // below.
    tables.push_back({"A" + Digits(t + 1, 3), std::to_string(t + 1) + G("号桌"),
                      t % 7 ? Digits(t % 5 + 1, 2) : "", "T" + Digits(t % 4 + 1, 3)});
  }
  WriteRowFile<TableRow>(folder, tables);

  WriteRowFile<AreaRow>(folder, std::vector<AreaRow>{{"01", G("大厅")},
                                                     {"02", G("二楼")},
                                                     {"03", G("三楼")},
                                                     {"04", G("包间")},
                                                     {"05", G("露台")}});
  std::vector<BigCategoryRow> big;
  for (int b = 1; b <= 5; ++b) big.push_back({std::to_string(b), G("大类") + std::to_string(b)});
  WriteRowFile<BigCategoryRow>(folder, big);
  std::vector<CategoryRow> categories;
  for (int c = 1; c <= 40; ++c) {
    // Category codes 01 to 40 are those the dishes use; each category's parent is one of big
    // categories 1 to 5.
    categories.push_back({Digits(c, 2), G("类别") + std::to_string(c), std::to_string(c % 5 + 1)});
  }
  WriteRowFile<CategoryRow>(folder, categories);

  std::vector<ExtraUnitRow> units;
  for (int u = 0; u < 500; ++u)
    units.push_back({Digits(u * 3 + 1, 5), G("半份"), std::to_string(5 + u % 50), ""});
  WriteRowFile<ExtraUnitRow>(folder, units);
  std::vector<ReturnReasonRow> reasons;
  for (int r = 1; r <= 10; ++r)
    reasons.push_back({Digits(r, 2), G("理由") + std::to_string(r), "01"});
  WriteRowFile<ReturnReasonRow>(folder, reasons);
}

}  // namespace

std::vector<std::string> WriteSampleCatalogue(const std::filesystem::path& folder,
                                              const SampleSize& size) {
  WriteDishes(folder, size);
  WriteTastes(folder, size);
  WriteSets(folder, size);
  WriteLookups(folder, size);
  std::vector<std::string> names;
  // The names are fixed, whatever sizes were asked for.
  for (std::string_view name :
       {files::kDishes, files::kDishExtensions, files::kTasteGroups, files::kTastes,
        files::kSetHeaders, files::kSetContents, files::kTables, files::kAreas,
        files::kBigCategories, files::kCategories, files::kExtraUnits, files::kReturnReasons}) {
    names.emplace_back(name);
  }
  return names;
}

}  // namespace orvanta::catalogue::bench
