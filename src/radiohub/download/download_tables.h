#pragma once
// What a download carries: the lookup tables a handset keeps for offline picking, each exported
// by the front desk as TXT\<name>表.Txt with one record a line, and the frames that carry them.
//
// A record goes to every handset of a station at once, addressed to 254:
//   00 FE 01 T ~T L countLow countHigh numberLow numberHigh record... checksum FF
// with T = table index + 1, L = record bytes + 4, and the record count and the record's number
// (from 1) in base 200, each digit increased by 1 so that no header byte is 0x00.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::radiohub::download {

inline constexpr std::uint8_t kBroadcast = 254;
inline constexpr std::uint8_t kCodeWake = 35;  // to one handset: get ready for a download
inline constexpr std::uint8_t kCodeEnd = 4;    // to one handset: the download is over
// Two base-200 digits of 1..200 hold a count below 254 * 200 (the high digit may not be 0xFF).
inline constexpr std::size_t kMaxRecords = 253 * 200 + 199;

struct DownloadTable {
  int index;                // 2..11, sent as index + 1
  const char* name;         // UTF-8, as shown in progress ("菜品")
  std::size_t recordBytes;  // every record is cut or padded to this
  int boxTag;               // the check box that selects it (tags 505 and 507 select two tables)
};

// The ten tables in index order.
const std::vector<DownloadTable>& DownloadTables();
const DownloadTable* FindTable(int index);

// The file the front desk exports a table into: "TXT\菜品表.Txt" (UTF-8 name).
std::string TableFileName(const DownloadTable& table);

// The tables a set of check boxes selects, in index order: tag t selects table t - 500, and the
// set meal (505) and recommendation (507) boxes also take their contents table.
std::vector<int> TablesForBoxTags(const std::vector<int>& tags);

// The boxes by their captions (UTF-8: "菜品", "菜品类别", "包房名称", "菜品套餐", "推荐菜品",
// "客户要求", "退菜理由", "短信息编码", also "短信息"); nullopt for a caption no box has.
std::optional<int> BoxTagForCaption(std::string_view caption);

// A line of a table file as a record of `bytes` bytes: cut (never in the middle of a double-byte
// character) or padded with blanks; bytes that would break the frame (0x00, 0xFF) and control
// bytes become blanks.
std::string FitRecord(std::string_view line, std::size_t bytes);

// The two base-200 digits of a count or a record number, each increased by 1.
std::string Base200(std::size_t value);

// The broadcast frame of record `number` (from 1) of `count` records of table `tableIndex`;
// `record` is sent as given (FitRecord first).
std::string BuildRecordFrame(int tableIndex, std::size_t count, std::size_t number,
                             std::string_view record);

// How a handset answered during a download: 17 nothing, 9 a damaged frame or a plain poll answer,
// 6 a refusal (code 2 or 33), 5 a confirmation (any other code). Only 5 counts.
enum class DownloadReply { kConfirmed = 5, kRefused = 6, kBad = 9, kSilent = 17 };
DownloadReply ClassifyDownloadReply(std::uint8_t handset, std::string_view reply);

}  // namespace orvanta::radiohub::download
