// The quick codes of 20,000 dish names: QuickCode over the names' GBK bytes, and with the UTF-8 to
// GBK conversion the windows do first, against a bare loop that copies each name's bytes. Prints
// characters a second (target: at least 5 million for the quick codes).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/codec.h"
#include "text/quick_code.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDishes = 20000;
constexpr int kRounds = 20;

// Dish names of 2 to 8 characters: GB2312 characters of both levels, now and then a digit, a
// letter or a full-width form, as menus have them.
std::vector<std::string> DishNames(std::size_t& characters) {
  std::mt19937 random(24);
  std::uniform_int_distribution<int> length(2, 8), kind(0, 19), level1Row(0xB0, 0xD7),
      level2Row(0xD8, 0xF7), cell(0xA1, 0xFE), ascii(0x30, 0x5A), fullWidth(0xB0, 0xDA);
  std::vector<std::string> names;
  characters = 0;
  for (int i = 0; i < kDishes; ++i) {
    std::string name;
    const int n = length(random);
    for (int c = 0; c < n; ++c) {
      const int k = kind(random);
      if (k == 0) {
        name.push_back(static_cast<char>(ascii(random)));
      } else if (k == 1) {
        name += {'\xA3', static_cast<char>(fullWidth(random))};
      } else {
        const int row = k < 16 ? level1Row(random) : level2Row(random);
        int trail = cell(random);
        if (row == 0xD7 && trail > 0xF9) trail = 0xF9;
        name += {static_cast<char>(row), static_cast<char>(trail)};
      }
    }
    characters += static_cast<std::size_t>(n);
    names.push_back(std::move(name));
  }
  return names;
}

template <typename F>
double Seconds(F work) {
  const auto start = Clock::now();
  for (int round = 0; round < kRounds; ++round) work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace orvanta;
  std::size_t characters = 0;
  const std::vector<std::string> gbk = DishNames(characters);
  std::vector<std::string> utf8;
  for (const std::string& name : gbk) utf8.push_back(text::GbkToUtf8(name));
  std::size_t sink = text::QuickCode(gbk[0]).size();  // the table is built before the timing

  const double bare = Seconds([&] {
    for (const std::string& name : gbk) sink += std::string(name).size();
  });
  const double codes = Seconds([&] {
    for (const std::string& name : gbk) sink += text::QuickCode(name).size();
  });
  const double converted = Seconds([&] {
    for (const std::string& name : utf8) sink += text::QuickCode(text::Utf8ToGbk(name)).size();
  });

  const double total = static_cast<double>(characters) * kRounds;
  std::printf("%d dish names, %zu characters, %d rounds\n", kDishes, characters, kRounds);
  std::printf("  bare copy loop             %8.1f million characters/s\n", total / bare / 1e6);
  std::printf("  QuickCode (GBK)            %8.1f million characters/s   target >= 5\n",
              total / codes / 1e6);
  std::printf("  Utf8ToGbk + QuickCode      %8.1f million characters/s\n", total / converted / 1e6);
  std::printf("  (checksum %zu)\n", sink);
  return total / codes >= 5e6 ? 0 : 1;
}
