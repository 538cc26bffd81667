/*
 * Loads the table file into a TZuotList and finds tables by identifier or name. refresh clears the
 * list first and leaves it empty when the file cannot be read, which also drops any Stat set at
 * run time.
 */
#include "catalogue/zuot.h"

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"

namespace orvanta::catalogue {

void ParseTableFile(std::string_view fileBytes, TZuotList& tables) {
  namespace col = layout::table;
  tables.Clear();
  for (std::string_view line : RecordLines(fileBytes)) {
    auto table = std::make_unique<TZuot>();
    table->ID = layout::Cut(line, col::kId);
    table->Name = layout::Cut(line, col::kName);
    table->DeptID = layout::Cut(line, col::kArea);
    // A blank area column puts the table in area "01".
    if (table->DeptID.empty()) table->DeptID = "01";
    table->DeskType = layout::Cut(line, col::kType);
    tables.Add(std::move(table));
  }
}

TZuotList::TZuotList(CatalogueSource source) : source_(std::move(source)) {}

void TZuotList::refresh() {
  Clear();
  const std::optional<std::string> bytes = source_.Read(files::kTables);
  if (bytes) ParseTableFile(*bytes, *this);
}

// The first table whose ID equals the text, else -1.
int TZuotList::IndexOf(std::string_view tableId) const { return FirstWith(&TZuot::ID, tableId); }

int TZuotList::IndexOfName(std::string_view tableName) const {
  return FirstWith(&TZuot::Name, tableName);
}

void TZuotList::ClearStat() {
  for (const auto& table : *this) table->Stat.clear();
}

}  // namespace orvanta::catalogue
