#include "text/quick_code.h"

#include <array>
#include <cstdint>
#include <span>

#include "text/gbk_char.h"

namespace orvanta::text {

namespace {

// The level-1 characters of GB2312 stand in the order of their readings, so a range of codes
// gives the letter. The ranges are the ones the point-of-sale systems use, gaps included: codes
// 53641-53688 and everything outside the ranges go to the supplementary groups.
struct LetterRange {
  char letter;
  unsigned first;
  unsigned last;
};

constexpr LetterRange kLevelOneRanges[] = {
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825},
    {'E', 46826, 47009}, {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118},
    {'J', 48119, 49061}, {'K', 49062, 49323}, {'L', 49324, 49895}, {'M', 49896, 50370},
    {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905}, {'Q', 50906, 51386},
    {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53640}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
};

struct SupplementGroup {
  char letter;
  std::span<const std::uint16_t> codes;
};

#include "quick_code_table.inc"

// One letter per two-byte code, 0 where none: built once, then every character is one look-up.
using LetterTable = std::array<char, 0x10000>;

LetterTable BuildLetterTable() {
  LetterTable table{};
  for (const LetterRange& range : kLevelOneRanges) {
    for (unsigned code = range.first; code <= range.last; ++code) table[code] = range.letter;
  }
  // Backwards, so that the first group holding a character gives its letter.
  for (auto group = std::rbegin(kSupplementGroups); group != std::rend(kSupplementGroups);
       ++group) {
    for (std::uint16_t code : group->codes) {
      bool inRange = false;
      for (const LetterRange& range : kLevelOneRanges) {
        inRange = inRange || (code >= range.first && code <= range.last);
      }
      if (!inRange) table[code] = group->letter;
    }
  }
  return table;
}

const LetterTable& Letters() {
  static const LetterTable table = BuildLetterTable();
  return table;
}

}  // namespace

char QuickCodeLetter(unsigned code) {
  if (code > 0xFFFF) return '?';
  const char letter = Letters()[code];
  return letter != 0 ? letter : '?';
}

std::string QuickCode(std::string_view gbk) {
  const LetterTable& letters = Letters();
  std::string code;
  code.reserve(gbk.size());
  for (std::size_t at = 0; at < gbk.size();) {
    if (GbkCharLength(gbk, at) == 2) {
      const unsigned pair =
          static_cast<unsigned char>(gbk[at]) * 256u + static_cast<unsigned char>(gbk[at + 1]);
      const char letter = letters[pair];
      code.push_back(letter != 0 ? letter : '?');
      at += 2;
    } else {
      const auto byte = static_cast<unsigned char>(gbk[at]);
      code.push_back(byte < 0x80 ? static_cast<char>(byte) : '?');
      at += 1;
    }
  }
  return code;
}

}  // namespace orvanta::text
