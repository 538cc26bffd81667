/*
 * Builds a synthetic restaurant in `home` from fixed formulas, so the same size and ports give the
 * same bytes in every run. Row files for dishes, categories, tables, users and tastes go through
 * catalogue::WriteRowFile, with their display text passed through G. Pictures and the media file
 * are incompressible bytes from Noise. A radaru.ini carries the two ports, and a UTF-16LE registry
 * lists kBenchDevice, the UID every benchmark request carries.
 */
#include "big_restaurant.h"

#include <cstdint>
#include <vector>

#include "catalogue/file_rows.h"
#include "platform/files.h"
#include "text/codec.h"

namespace orvanta::bench {
namespace {

// Turns the UTF-8 literals in this file into GBK before they go into row files or names.
std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// Bytes that do not compress, the same in every run.
std::string Noise(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  // Seed 0 starts at 1 rather than 0, since a xorshift state of 0 stays 0 forever.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Only the low byte of each state is kept.
    c = static_cast<char>(x);
  }
  return bytes;
}

}  // namespace

void WriteBigRestaurant(const std::filesystem::path& home, const RestaurantSize& size, int port,
                        int discoveryPort) {
  using namespace catalogue;
  std::vector<DishRow> dishes;
  for (int i = 0; i < size.dishes; ++i) {
    // Dish codes run from 10000 up, the same numbers the pictures are named after, so picture p
    // belongs to dish p while p is below `size.dishes`.
    const std::string code = std::to_string(10000 + i);
    // Categories cycle through 10..29, exactly the codes written into the category rows below.
    const std::string category = std::to_string(10 + i % 20);
    // Prices are 8..97; every seventh dish (i = 0, 7, 14, ...) gets "4" and "001002003", the three
    // taste codes written below joined together.
    dishes.push_back({code, category, G("招牌菜") + std::to_string(i), std::to_string(8 + i % 90),
                      G("份  份  "), i % 7 == 0 ? "4" : "0", i % 7 == 0 ? "001002003" : "",
                      "ZP" + std::to_string(i), "", ""});
  }
  WriteRowFile<DishRow>(home, dishes);
  std::vector<CategoryRow> categories;
  for (int c = 10; c < 30; ++c)
    categories.push_back({std::to_string(c), G("类别") + std::to_string(c), ""});
  WriteRowFile<CategoryRow>(home, categories);
  std::vector<TableRow> tables;
  // 200 tables with codes 1000..1199.
  for (int t = 0; t < 200; ++t) {
    tables.push_back({std::to_string(1000 + t), G("桌") + std::to_string(t), "01", "0001"});
  }
  WriteRowFile<TableRow>(home, tables);
  std::vector<UserRow> users;
  for (int u = 0; u < 20; ++u) users.push_back({std::to_string(100 + u), G("员工"), "", "", "1"});
  WriteRowFile<UserRow>(home, users);
  std::vector<TasteRow> tastes = {{"001", G("微辣"), "WL", "", "0", ""},
                                  {"002", G("少盐"), "SY", "", "0", ""},
                                  {"003", G("打包"), "DB", "", "0", ""}};
  WriteRowFile<TasteRow>(home, tastes);

  for (int p = 0; p < size.pictures; ++p) {
    // About the size given, a little more or less for each.
    const std::size_t bytes = size.pictureBytes - 2048 + static_cast<std::size_t>(p % 4096);
    // Seed p + 1 gives each picture its own bytes.
    platform::WriteFileAtomically(home / "CaipPic" / (std::to_string(10000 + p) + ".bmp"),
                                  Noise(bytes, p + 1), platform::Durability::kTransient);
  }
  platform::WriteFileAtomically(home / "media" / kMediaFile, Noise(size.mediaBytes, 7),
                                platform::Durability::kTransient);
  // CRLF line ends throughout the ini text.
  platform::WriteFileAtomically(home / "radaru.ini",
                                "[REVUDAD]\r\nPORT=" + std::to_string(port) + "\r\nDISCOVERYPORT=" +
                                    std::to_string(discoveryPort) + "\r\nDEBUG=NO\r\n");
  const std::string registry =
      std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><orvanta><data>") +
      "<row id=\"1\" uid=\"" + kBenchDevice +
      "\" prouid=\"\" name=\"0001\" DishCount=\"1\" Date=\"20260101\"></row></data></orvanta>";
  platform::WriteFileAtomically(home / "wxlist0.dat", text::Utf8ToUtf16Le(registry));
}

}  // namespace orvanta::bench
