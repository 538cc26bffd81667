/*
 * Tracks a device's numbers through DishCount, the next expected number, and LostDishID, a string
 * of skipped numbers each ending in a comma. A number at or past the count moves the count on and
 * records the gap. An earlier number is accepted only by removing its entry.
 */
#include "waiterhub/registry/order_numbers.h"

#include <algorithm>
#include <string>

#include "text/gbk_width.h"

namespace orvanta::waiterhub::registry {
namespace {

int EntryCount(std::string_view lost) {
  // Each entry ends in exactly one comma, so the commas count the entries.
  return static_cast<int>(std::count(lost.begin(), lost.end(), ','));
}

// Removes the first whole entry "<number>," (entries are separated by commas, so "3," inside
// "13," is not an entry 3). False when there is none.
bool RemoveEntry(std::string& lost, std::string_view entry) {
  std::size_t start = 0;
  while (start < lost.size()) {
    std::size_t comma = lost.find(',', start);
    if (comma == std::string::npos) return false;
    if (std::string_view(lost).substr(start, comma - start) == entry) {
      lost.erase(start, comma - start + 1);
      return true;
    }
    start = comma + 1;
  }
  return false;
}

}  // namespace

long long OrderNumberOf(std::string_view text) { return text::IntDef(text, 0); }

bool BookOrderNumber(Mobile& device, long long number) {
  const long long expected = device.DishCount;
  if (number >= expected) {
    int room = kMaxLostOrderNumbers - EntryCount(device.LostDishID);
    // With count 5 and number 8 this records "5,6,7," and the count becomes 9; with room 1 only
    // "5," is kept.
    for (long long skipped = expected; skipped < number && room > 0; ++skipped, --room) {
      device.LostDishID += std::to_string(skipped);
      device.LostDishID += ',';
    }
    device.DishCount = number + 1;
    return true;
  }
  // False for a number that was never skipped or has already been taken back.
  return RemoveEntry(device.LostDishID, std::to_string(number));
}

std::vector<bool> PlanOrderNumbers(Mobile device, std::span<const long long> numbers) {
  std::vector<bool> accepted;
  accepted.reserve(numbers.size());
  for (long long number : numbers) {
    accepted.push_back(number <= 0 || BookOrderNumber(device, number));
  }
  return accepted;
}

}  // namespace orvanta::waiterhub::registry
