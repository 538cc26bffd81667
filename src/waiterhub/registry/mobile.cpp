/*
 * Splits a device's comma-separated Name into views that point into the caller's string, skipping
 * one comma for each part.
 */
#include "waiterhub/registry/mobile.h"

namespace orvanta::waiterhub::registry {

std::string_view NamePart(std::string_view name, int part) {
  for (int i = 0; i < part; ++i) {
    std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) return {};
    name.remove_prefix(comma + 1);
  }
  // Cuts at the next comma or keeps the rest: part 1 of "0003,12" is "12".
  return name.substr(0, name.find(','));
}

std::string_view NamePassword(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) return {};
    name.remove_prefix(comma + 1);
  }
  return name;
}

}  // namespace orvanta::waiterhub::registry
