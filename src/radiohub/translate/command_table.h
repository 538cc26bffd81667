#pragma once
// Request code -> front-desk command word and the widths of the request's data fields.
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::radiohub::translate {

struct CommandSpec {
  std::string word;         // GBK, exactly 4 bytes (the T-file header's first field)
  std::vector<int> widths;  // bytes of each data field, in order; empty when the code has none
};

// The base table: every code the handsets know, "NOFu" for any other. Chinese entries describe
// link codes and yield their first two characters.
CommandSpec BaseCommandFor(std::uint8_t code);

// Widths of one order record (code 18).
inline const std::vector<int>& OrderRecordWidths() {
  static const std::vector<int> widths = {7, 5, 4, 12, 2, 1, 3, 4, 2};
  return widths;
}

}  // namespace orvanta::radiohub::translate
