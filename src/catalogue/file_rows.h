#pragma once
// One record of each fixed-column catalogue file, as the file holds it (GBK text, numbers as
// decimal text), with a reader and a writer. Readers never reject a line: a short line gives empty
// columns. Writers pad or cut every column to its width without splitting a double-byte character,
// fill gaps with blanks, end lines with CR LF and write no byte-order mark. A value's own line
// breaks are written as blanks, so one record stays one line.
//
// A row read back from its written line equals the row when every value fits its column, carries
// no blanks at its ends, and untrimmed columns (taste id, set id, reason id) are filled.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_source.h"
#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"

namespace orvanta::catalogue {

struct DishRow {
  std::string code{}, category{}, name{}, price{}, unit{}, flags{}, tastes{}, quickCode{},
      surcharges{}, longId{};
  bool operator==(const DishRow&) const = default;
};
struct TasteGroupRow {
  std::string code{}, name{};
  bool operator==(const TasteGroupRow&) const = default;
};
struct TasteRow {
  std::string id{}, shortName{}, quickCode{}, group{}, kind{}, longName{};  // id untrimmed
  bool operator==(const TasteRow&) const = default;
};
struct AreaRow {
  std::string code{}, name{};
  bool operator==(const AreaRow&) const = default;
};
struct BigCategoryRow {
  std::string code{}, name{};
  bool operator==(const BigCategoryRow&) const = default;
};
struct CategoryRow {
  std::string code{}, name{}, group{};
  bool operator==(const CategoryRow&) const = default;
};
struct TableRow {
  std::string id{}, name{}, area{}, type{};
  bool operator==(const TableRow&) const = default;
};
struct TableTypeRow {
  std::string code{}, name{};
  bool operator==(const TableTypeRow&) const = default;
};
struct SetHeaderRow {
  std::string id{}, name{}, flag{};
  bool operator==(const SetHeaderRow&) const = default;
};
struct SetContentRow {
  std::string setId{}, dishCode{}, qty{}, price{}, unit{}, group{}, choose{};  // setId untrimmed
  bool operator==(const SetContentRow&) const = default;
};
struct ExtraUnitRow {
  std::string code{}, unit{}, price{}, longId{};
  bool operator==(const ExtraUnitRow&) const = default;
};
struct ReturnReasonRow {
  std::string id{}, name{}, kind{};  // id untrimmed
  bool operator==(const ReturnReasonRow&) const = default;
};
struct SoldOutRow {
  std::string code{}, name{}, qty{};
  bool operator==(const SoldOutRow&) const = default;
};
// The front desk keeps the password in clear in this file; it is carried, never logged.
struct UserRow {
  std::string id{}, name{}, description{}, email{}, password{};
  bool operator==(const UserRow&) const = default;
};
struct CustomerRow {
  std::string id{}, name{}, company{}, email{}, telephone{}, address{};
  bool operator==(const CustomerRow&) const = default;
};
struct QueryPageRow {
  std::string title{}, param1{}, param2{}, address{};
  bool operator==(const QueryPageRow&) const = default;
};
struct PadMenuRow {
  std::string id{}, name{};
  bool operator==(const PadMenuRow&) const = default;
};
struct PadMenuCategoryRow {
  std::string id{}, name{}, parent{};
  bool operator==(const PadMenuCategoryRow&) const = default;
};

// How a column is read: trimmed, as it stands, or from its first byte to the line's end (at most
// its width; written without padding, so it must be the last column).
enum class ColumnKind { Trimmed, Untrimmed, ToEnd };

template <typename Row>
struct FieldFormat {
  std::string Row::*member;
  layout::Span span;
  ColumnKind kind = ColumnKind::Trimmed;
};

// RowFormat<Row>::kFields lists the row's columns in file order; kFile names its file where the
// name is fixed.
template <typename Row>
struct RowFormat;

#define ORVANTA_ROW_FORMAT(Row, FileName, ...)                   \
  template <>                                                    \
  struct RowFormat<Row> {                                        \
    static constexpr std::string_view kFile = FileName;          \
    static constexpr FieldFormat<Row> kFields[] = {__VA_ARGS__}; \
  }

namespace rows_detail {
constexpr ColumnKind kRaw = ColumnKind::Untrimmed;
constexpr ColumnKind kToEnd = ColumnKind::ToEnd;
}  // namespace rows_detail

ORVANTA_ROW_FORMAT(DishRow, files::kDishes, {&DishRow::code, layout::dish::kCode},
                   {&DishRow::category, layout::dish::kCategory},
                   {&DishRow::name, layout::dish::kName}, {&DishRow::price, layout::dish::kPrice},
                   {&DishRow::unit, layout::dish::kUnit}, {&DishRow::flags, layout::dish::kFlags},
                   {&DishRow::tastes, layout::dish::kTastes},
                   {&DishRow::quickCode, layout::dish::kQuickCode},
                   {&DishRow::surcharges, layout::dish::kSurcharges},
                   {&DishRow::longId, layout::dish::kLongId});
ORVANTA_ROW_FORMAT(TasteGroupRow, files::kTasteGroups,
                   {&TasteGroupRow::code, layout::taste_group::kCode},
                   {&TasteGroupRow::name, layout::taste_group::kName});
ORVANTA_ROW_FORMAT(TasteRow, files::kTastes, {&TasteRow::id, layout::taste::kId, rows_detail::kRaw},
                   {&TasteRow::shortName, layout::taste::kShortName},
                   {&TasteRow::quickCode, layout::taste::kQuickCode},
                   {&TasteRow::group, layout::taste::kGroup},
                   {&TasteRow::kind, layout::taste::kKind},
                   {&TasteRow::longName, layout::taste::kLongName});
ORVANTA_ROW_FORMAT(AreaRow, files::kAreas, {&AreaRow::code, layout::area::kCode},
                   {&AreaRow::name, layout::area::kName});
ORVANTA_ROW_FORMAT(BigCategoryRow, files::kBigCategories,
                   {&BigCategoryRow::code, layout::big_category::kCode},
                   {&BigCategoryRow::name, layout::big_category::kName});
ORVANTA_ROW_FORMAT(CategoryRow, files::kCategories, {&CategoryRow::code, layout::category::kCode},
                   {&CategoryRow::name, layout::category::kName},
                   {&CategoryRow::group, layout::category::kGroup});
ORVANTA_ROW_FORMAT(TableRow, files::kTables, {&TableRow::id, layout::table::kId},
                   {&TableRow::name, layout::table::kName}, {&TableRow::area, layout::table::kArea},
                   {&TableRow::type, layout::table::kType});
ORVANTA_ROW_FORMAT(TableTypeRow, files::kTableTypes,
                   {&TableTypeRow::code, layout::table_type::kCode},
                   {&TableTypeRow::name, layout::table_type::kName});
ORVANTA_ROW_FORMAT(SetHeaderRow, files::kSetHeaders, {&SetHeaderRow::id, layout::set_header::kId},
                   {&SetHeaderRow::name, layout::set_header::kName},
                   {&SetHeaderRow::flag, layout::set_header::kFlag});
ORVANTA_ROW_FORMAT(SetContentRow, files::kSetContents,
                   {&SetContentRow::setId, layout::set_content::kSetId, rows_detail::kRaw},
                   {&SetContentRow::dishCode, layout::set_content::kDishCode},
                   {&SetContentRow::qty, layout::set_content::kQty},
                   {&SetContentRow::price, layout::set_content::kPrice},
                   {&SetContentRow::unit, layout::set_content::kUnit},
                   {&SetContentRow::group, layout::set_content::kGroup},
                   {&SetContentRow::choose, layout::set_content::kChoose});
ORVANTA_ROW_FORMAT(ExtraUnitRow, files::kExtraUnits,
                   {&ExtraUnitRow::code, layout::extra_unit::kCode},
                   {&ExtraUnitRow::unit, layout::extra_unit::kUnit},
                   {&ExtraUnitRow::price, layout::extra_unit::kPrice},
                   {&ExtraUnitRow::longId, layout::extra_unit::kLongId});
ORVANTA_ROW_FORMAT(ReturnReasonRow, files::kReturnReasons,
                   {&ReturnReasonRow::id, layout::return_reason::kId, rows_detail::kRaw},
                   {&ReturnReasonRow::name, layout::return_reason::kName},
                   {&ReturnReasonRow::kind, layout::return_reason::kKind});
ORVANTA_ROW_FORMAT(SoldOutRow, files::kSoldOut, {&SoldOutRow::code, layout::sold_out::kCode},
                   {&SoldOutRow::name, layout::sold_out::kName},
                   {&SoldOutRow::qty, layout::sold_out::kQty});
ORVANTA_ROW_FORMAT(UserRow, files::kUsers, {&UserRow::id, layout::user::kId},
                   {&UserRow::name, layout::user::kName},
                   {&UserRow::description, layout::user::kDescription},
                   {&UserRow::email, layout::user::kEmail},
                   {&UserRow::password, layout::user::kPassword});
ORVANTA_ROW_FORMAT(CustomerRow, files::kCustomers, {&CustomerRow::id, layout::customer::kId},
                   {&CustomerRow::name, layout::customer::kName},
                   {&CustomerRow::company, layout::customer::kCompany},
                   {&CustomerRow::email, layout::customer::kEmail},
                   {&CustomerRow::telephone, layout::customer::kTelephone},
                   {&CustomerRow::address, layout::customer::kAddress, rows_detail::kToEnd});
ORVANTA_ROW_FORMAT(QueryPageRow, files::kQueryPages,
                   {&QueryPageRow::title, layout::query_page::kTitle},
                   {&QueryPageRow::param1, layout::query_page::kParam1},
                   {&QueryPageRow::param2, layout::query_page::kParam2},
                   {&QueryPageRow::address, layout::query_page::kAddress, rows_detail::kToEnd});
ORVANTA_ROW_FORMAT(PadMenuRow, files::kPadMenus, {&PadMenuRow::id, layout::pad_menu::kId},
                   {&PadMenuRow::name, layout::pad_menu::kName});
// Its file is per pad menu: files::PadMenuCategories(id).
ORVANTA_ROW_FORMAT(PadMenuCategoryRow, "",
                   {&PadMenuCategoryRow::id, layout::pad_menu_category::kId},
                   {&PadMenuCategoryRow::name, layout::pad_menu_category::kName},
                   {&PadMenuCategoryRow::parent, layout::pad_menu_category::kParent});

#undef ORVANTA_ROW_FORMAT

namespace rows_detail {
// Writes `value` at its column of `line`, growing the line with blanks as needed.
void PlaceColumn(std::string& line, std::string_view value, layout::Span span, ColumnKind kind);
std::string_view ReadColumn(std::string_view line, layout::Span span, ColumnKind kind);
}  // namespace rows_detail

// The lines of a file's bytes that carry records: blank lines carry none. LF alone ends a line
// too, and the last line may lack its end.
std::vector<std::string_view> RecordLines(std::string_view fileBytes);

template <typename Row>
Row ReadRow(std::string_view line) {
  Row row;
  for (const auto& field : RowFormat<Row>::kFields) {
    row.*field.member = std::string(rows_detail::ReadColumn(line, field.span, field.kind));
  }
  return row;
}

template <typename Row>
std::string WriteRow(const Row& row) {
  std::string line;
  for (const auto& field : RowFormat<Row>::kFields) {
    rows_detail::PlaceColumn(line, row.*field.member, field.span, field.kind);
  }
  return line;
}

// Every record of a file's bytes.
template <typename Row>
std::vector<Row> ReadRows(std::string_view fileBytes) {
  std::vector<Row> rows;
  for (std::string_view line : RecordLines(fileBytes)) rows.push_back(ReadRow<Row>(line));
  return rows;
}

template <typename Row>
std::string WriteRows(std::span<const Row> rows) {
  std::string bytes;
  for (const Row& row : rows) {
    bytes += WriteRow(row);
    bytes += "\r\n";
  }
  return bytes;
}

// The rows of a file under the program folder; a missing or unreadable file has none.
template <typename Row>
std::vector<Row> ReadRowFile(const std::filesystem::path& folder,
                             std::string_view name = RowFormat<Row>::kFile) {
  std::optional<std::string> bytes = ReadCatalogueFile(folder, name);
  return bytes ? ReadRows<Row>(*bytes) : std::vector<Row>{};
}

// Replaces the file atomically; throws std::runtime_error when it cannot be written.
template <typename Row>
void WriteRowFile(const std::filesystem::path& folder, std::span<const Row> rows,
                  std::string_view name = RowFormat<Row>::kFile) {
  WriteCatalogueFile(folder, name, WriteRows(rows));
}

// Pad menu content: one dish identifier per line.
std::vector<std::string> ReadPadMenuContent(std::string_view fileBytes);
std::string WritePadMenuContent(std::span<const std::string> dishIds);

}  // namespace orvanta::catalogue
