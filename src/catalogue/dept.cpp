/*
 * Loads the dining areas from their file into TDeptList. When the file is missing or has no
 * records, the list gets a single default area "01" named gbk::kDiningRoom, so it is never empty
 * after loading.
 */
#include "catalogue/dept.h"

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "catalogue/gbk_literals.h"

namespace orvanta::catalogue {

void ParseAreaFile(std::optional<std::string_view> fileBytes, TDeptList& areas) {
  areas.Clear();
  if (fileBytes) {
    for (std::string_view line : RecordLines(*fileBytes)) {
      auto area = std::make_unique<TDept>();
      area->ID = layout::Cut(line, layout::area::kCode);
      area->Name = layout::Cut(line, layout::area::kName);
      areas.Add(std::move(area));
    }
  }
  // The default is added both for a missing file and for a file with no record lines.
  if (areas.Empty()) {
    auto area = std::make_unique<TDept>();
    area->ID = "01";
    area->Name = gbk::kDiningRoom;
    areas.Add(std::move(area));
  }
}

// Unlike the category and return reason lists, this list loads itself on construction, so it is
// filled before the first lookup.
TDeptList::TDeptList(CatalogueSource source) : source_(std::move(source)) { refresh(); }

void TDeptList::refresh() {
  const std::optional<std::string> bytes = source_.Read(files::kAreas);
  ParseAreaFile(View(bytes), *this);
}

int TDeptList::IndexOf(std::string_view deptId) const { return FirstWith(&TDept::ID, deptId); }

}  // namespace orvanta::catalogue
