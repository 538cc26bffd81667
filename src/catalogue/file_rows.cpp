/*
 * Holds the column writer and reader behind the row templates, the split of file bytes into record
 * lines, the pad menu content lists and the file names built from an identifier inside txt\. A row
 * is written by placing its columns in file order onto a growing line. Each column is read from
 * the line on its own, so a short line gives empty columns.
 */
#include "catalogue/file_rows.h"

#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::catalogue {

namespace rows_detail {

void PlaceColumn(std::string& line, std::string_view value, layout::Span span, ColumnKind kind) {
  const std::size_t start = static_cast<std::size_t>(span.first - 1);
  // This only pads up to the column's start and then appends, so columns must be placed in file
  // order: for an area row, code "5" becomes "5 " at bytes 1–2 and the name starts at byte 3.
  if (line.size() < start) line.append(start - line.size(), ' ');
  const std::string flat = text::OnOneLine(value);
  if (kind == ColumnKind::ToEnd) {
    // A to-end column gets no padding and is cut only when it is longer than its width, so the
    // line ends where the value ends.
    line +=
        static_cast<int>(flat.size()) > span.width ? text::CopyWhole(flat, 1, span.width) : flat;
  } else {
    line += text::FitWidth(flat, ' ', span.width);
  }
}

std::string_view ReadColumn(std::string_view line, layout::Span span, ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Untrimmed:
      return layout::CutRaw(line, span);
    case ColumnKind::ToEnd:
      return text::TrimRight(text::ColumnToEnd(line, span.first, span.width));
    case ColumnKind::Trimmed:
      break;
  }
  return layout::Cut(line, span);
}

}  // namespace rows_detail

std::vector<std::string_view> RecordLines(std::string_view fileBytes) {
  std::vector<std::string_view> lines = text::SplitLines(fileBytes);
  // Lines of only blanks carry no record, so a trailing line break adds none.
  std::erase_if(lines, [](std::string_view line) { return text::Trim(line).empty(); });
  return lines;
}

std::vector<std::string> ReadPadMenuContent(std::string_view fileBytes) {
  std::vector<std::string> ids;
  for (std::string_view line : RecordLines(fileBytes)) {
    ids.emplace_back(text::Trim(line));
  }
  return ids;
}

std::string WritePadMenuContent(std::span<const std::string> dishIds) {
  std::string bytes;
  for (const std::string& id : dishIds) {
    bytes += text::Trim(text::OnOneLine(id));
    bytes += "\r\n";
  }
  return bytes;
}

namespace files {
namespace {

// An identifier that names a file inside txt\ and nothing else.
bool StaysInFolder(std::string_view id) {
  if (id.empty() || id.find("..") != std::string_view::npos) return false;
  for (char c : id) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> InTxt(std::string_view prefix, std::string_view gbkId) {
  if (!StaysInFolder(gbkId)) return std::nullopt;
  // Device ids are GBK while names on disk are UTF-8, hence the conversion: id "01" with prefix 菜谱
  // gives txt\菜谱01.TXT.
  return "txt\\" + std::string(prefix) + text::GbkToUtf8(gbkId) + ".TXT";
}

}  // namespace

std::optional<std::string> NamedMenu(std::string_view menuId) { return InTxt("", menuId); }
std::optional<std::string> PadMenuContent(std::string_view padMenuId) {
  return InTxt("菜谱", padMenuId);
}
std::optional<std::string> PadMenuCategories(std::string_view padMenuId) {
  return InTxt("类别菜谱", padMenuId);
}

}  // namespace files

}  // namespace orvanta::catalogue
