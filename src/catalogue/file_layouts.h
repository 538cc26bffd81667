#pragma once
// Byte columns of the fixed-column catalogue files (1-based first byte, width in bytes). Loaders
// cut lines with these; the row readers and writers of file_rows.h use the same spans.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/gbk_width.h"

namespace orvanta::catalogue::layout {

struct Span {
  int first;
  int width;
};

// The column trimmed of blanks (bytes up to and including the space, as text::Trim), empty past
// the line's end. Writers pad every column with spaces, so the last byte that is not a space is
// found eight bytes at a time. Loaders cut every column of every line, hence inline.
inline std::string_view Cut(std::string_view line, Span span) {
  static_assert(std::endian::native == std::endian::little, "the last byte is the word's top");
  const std::size_t first = static_cast<std::size_t>(span.first - 1);
  if (span.first < 1 || span.width <= 0 || first >= line.size()) return {};
  const char* begin = line.data() + first;
  const char* end = begin + std::min(static_cast<std::size_t>(span.width), line.size() - first);
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
  while (end - begin >= 8) {
    std::uint64_t tail;
    std::memcpy(&tail, end - 8, 8);
    const std::uint64_t notSpaces = tail ^ kEightSpaces;  // zero bytes: spaces
    if (notSpaces != 0) {
      end -= std::countl_zero(notSpaces) / 8;
      break;
    }
    end -= 8;
  }
  // Other blanks (tabs, control bytes) byte by byte.
  while (end > begin && static_cast<unsigned char>(end[-1]) <= ' ') --end;
  while (begin < end && static_cast<unsigned char>(*begin) <= ' ') ++begin;
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}
inline std::string_view CutRaw(std::string_view line, Span span) {
  return text::RawColumn(line, span.first, span.width);
}

namespace dish {
inline constexpr Span kCode{1, 5};
inline constexpr Span kCategory{6, 2};
inline constexpr Span kName{8, 20};
inline constexpr Span kPrice{28, 9};
inline constexpr Span kUnit{37, 8};  // two 4-byte halves
inline constexpr Span kFlags{45, 1};
inline constexpr Span kTastes{46, 45};  // 3-byte taste ids without separators
inline constexpr Span kQuickCode{91, 10};
inline constexpr Span kSurcharges{101, 60};
inline constexpr Span kLongId{161, 12};
inline constexpr int kShortestLine = 10;  // shorter lines carry no dish
inline constexpr int kTasteIdWidth = 3;
}  // namespace dish

namespace taste_group {
inline constexpr Span kCode{1, 2};
inline constexpr Span kName{3, 16};
}  // namespace taste_group

namespace taste {
inline constexpr Span kId{1, 3};  // read untrimmed as the identifier
inline constexpr Span kShortName{4, 16};
inline constexpr Span kQuickCode{20, 4};
inline constexpr Span kGroup{24, 2};
inline constexpr Span kKind{28, 2};
inline constexpr Span kLongName{32, 100};
}  // namespace taste

namespace area {
inline constexpr Span kCode{1, 2};
inline constexpr Span kName{3, 10};
}  // namespace area

namespace big_category {
inline constexpr Span kCode{1, 2};
inline constexpr Span kName{3, 10};
}  // namespace big_category

namespace category {
inline constexpr Span kCode{1, 2};
inline constexpr Span kName{3, 10};
inline constexpr Span kGroup{13, 2};
}  // namespace category

namespace table {
inline constexpr Span kId{1, 4};
inline constexpr Span kName{5, 20};
inline constexpr Span kArea{25, 2};
inline constexpr Span kType{29, 4};
}  // namespace table

namespace table_type {
inline constexpr Span kCode{1, 4};
inline constexpr Span kName{5, 20};
}  // namespace table_type

namespace set_header {
inline constexpr Span kId{1, 2};
inline constexpr Span kName{3, 20};
inline constexpr Span kFlag{23, 2};
}  // namespace set_header

namespace set_content {
inline constexpr Span kSetId{1, 2};  // read untrimmed
inline constexpr Span kDishCode{3, 5};
inline constexpr Span kQty{8, 9};
inline constexpr Span kPrice{17, 9};
inline constexpr Span kUnit{26, 4};
inline constexpr Span kGroup{31, 2};
inline constexpr Span kChoose{33, 4};
}  // namespace set_content

namespace extra_unit {
inline constexpr Span kCode{1, 5};
inline constexpr Span kUnit{6, 8};
inline constexpr Span kPrice{14, 9};
inline constexpr Span kLongId{23, 12};
}  // namespace extra_unit

namespace return_reason {
inline constexpr Span kId{1, 2};  // read untrimmed
inline constexpr Span kName{3, 20};
inline constexpr Span kKind{23, 2};
}  // namespace return_reason

namespace sold_out {
inline constexpr Span kCode{1, 5};
inline constexpr Span kName{6, 20};
inline constexpr Span kQty{26, 6};
}  // namespace sold_out

namespace user {
inline constexpr Span kId{1, 5};
inline constexpr Span kName{6, 20};
inline constexpr Span kDescription{26, 20};
inline constexpr Span kEmail{46, 30};
inline constexpr Span kPassword{76, 20};  // in clear: the front desk's format
}  // namespace user

namespace customer {
inline constexpr Span kId{1, 5};
inline constexpr Span kName{6, 20};
inline constexpr Span kCompany{26, 40};
inline constexpr Span kEmail{66, 30};
inline constexpr Span kTelephone{96, 20};
inline constexpr Span kAddress{116, 200};  // to the line's end, not padded
}  // namespace customer

namespace query_page {
inline constexpr Span kTitle{1, 12};
inline constexpr Span kParam1{13, 10};
inline constexpr Span kParam2{23, 10};
inline constexpr Span kAddress{33, 255};  // to the line's end, not padded
}  // namespace query_page

namespace pad_menu {
inline constexpr Span kId{1, 5};
inline constexpr Span kName{6, 10};
}  // namespace pad_menu

namespace pad_menu_category {
inline constexpr Span kId{1, 4};
inline constexpr Span kName{5, 10};
inline constexpr Span kParent{15, 4};
}  // namespace pad_menu_category

}  // namespace orvanta::catalogue::layout
