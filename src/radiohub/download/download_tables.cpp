/*
 * Describes the ten downloadable tables and turns their file lines into broadcast record frames.
 * TablesForBoxTags and BoxTagForCaption map check boxes to table indexes, FitRecord sizes a line,
 * and BuildRecordFrame frames it with its base-200 count and number. ClassifyDownloadReply judges
 * a handset's answer to a poll.
 */
#include "radiohub/download/download_tables.h"

#include <algorithm>
#include <stdexcept>

#include "radiohub/link/wire_format.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::download {

const std::vector<DownloadTable>& DownloadTables() {
  static const std::vector<DownloadTable> tables = {
      {2, "菜品", 100, 502},        {3, "菜品类别", 12, 503},     {4, "包房名称", 14, 504},
      {5, "菜品套餐", 22, 505},     {6, "菜品套餐内容", 32, 505}, {7, "推荐菜品", 22, 507},
      {8, "推荐菜品内容", 29, 507}, {9, "客户要求", 23, 509},     {10, "退菜理由", 22, 510},
      {11, "短信息", 22, 511},
  };
  return tables;
}

const DownloadTable* FindTable(int index) {
  for (const DownloadTable& table : DownloadTables()) {
    if (table.index == index) return &table;
  }
  return nullptr;
}

std::string TableFileName(const DownloadTable& table) {
  // A relative path with a backslash separator.
  return std::string("TXT\\") + table.name + "表.Txt";
}

std::vector<int> TablesForBoxTags(const std::vector<int>& tags) {
  std::vector<int> tables;
  for (const DownloadTable& table : DownloadTables()) {
    // Tables share a tag, so tag 505 yields both 5 and 6, and 507 yields 7 and 8.
    if (std::find(tags.begin(), tags.end(), table.boxTag) != tags.end()) {
      tables.push_back(table.index);
    }
  }
  return tables;
}

std::optional<int> BoxTagForCaption(std::string_view caption) {
  if (caption == "短信息编码" || caption == "短信息") return 511;
  // Only tables whose tag minus 500 equals their index match, so the contents tables 6 and 8 are
  // never matched by caption.
  for (const DownloadTable& table : DownloadTables()) {
    // The contents tables have no box of their own.
    if (caption == table.name && table.boxTag - 500 == table.index) return table.boxTag;
  }
  return std::nullopt;
}

std::string FitRecord(std::string_view line, std::size_t bytes) {
  std::string record = text::FitWidth(line, int(bytes));
  for (char& c : record) {
    const auto b = static_cast<unsigned char>(c);
    // Leaves the frame's end byte and control bytes out of the record.
    if (b < 0x20 || b == 0xFF) c = ' ';
  }
  return record;
}

std::string Base200(std::size_t value) {
  if (value > kMaxRecords) throw std::out_of_range("record count beyond two base-200 digits");
  // Example: 450 gives 450 % 200 + 1 = 51, then 450 / 200 + 1 = 3. At kMaxRecords the high digit
  // is 254, never 0xFF.
  return {char(value % 200 + 1), char(value / 200 + 1)};
}

std::string BuildRecordFrame(int tableIndex, std::size_t count, std::size_t number,
                             std::string_view record) {
  const std::string counted = Base200(count) + Base200(number) + std::string(record);
  // The length byte covers the four digit bytes plus the record and must stay below 0xFF.
  if (counted.size() > 0xFE) throw std::length_error("download record too long");
  const auto code = std::uint8_t(tableIndex + 1);
  std::string frame = {char(link::kFrameStart), char(kBroadcast),
                       char(255 - kBroadcast),  char(code),
                       char(255 - code),        char(counted.size())};
  frame += counted;
  // The checksum covers only the counted part, not the header.
  frame.push_back(char(link::Checksum(counted)));
  frame.push_back(char(link::kFrameEnd));
  return frame;
}

DownloadReply ClassifyDownloadReply(std::uint8_t handset, std::string_view reply) {
  if (reply.empty()) return DownloadReply::kSilent;
  const link::ParsedFrame parsed = link::ParseFrame(handset, reply);
  // A short frame is a plain poll answer, not a confirmation.
  if (!parsed.ok || parsed.kind == link::FrameKind::kShort) return DownloadReply::kBad;
  if (parsed.code == 2 || parsed.code == 33) return DownloadReply::kRefused;
  return DownloadReply::kConfirmed;
}

}  // namespace orvanta::radiohub::download
