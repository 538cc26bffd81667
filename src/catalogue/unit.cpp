/*
 * Loads the extra unit file into a TUnitList and answers price questions from it. refresh clears
 * the list and parses the file only when it can be read, so a missing file leaves the list empty.
 */
#include "catalogue/unit.h"

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"

namespace orvanta::catalogue {

void ParseExtraUnitFile(std::string_view fileBytes, TUnitList& units) {
  namespace col = layout::extra_unit;
  units.Clear();
  for (std::string_view line : RecordLines(fileBytes)) {
    auto unit = std::make_unique<TUnit>();
    const std::string_view longId = layout::Cut(line, col::kLongId);
    // The long identifier column is preferred; the code column fills in when it is blank.
    unit->ProductID = longId.empty() ? layout::Cut(line, col::kCode) : longId;
    unit->UnitName = layout::Cut(line, col::kUnit);
    unit->Price = layout::Cut(line, col::kPrice);
    units.Add(std::move(unit));
  }
}

TUnitList::TUnitList(CatalogueSource source) : source_(std::move(source)) {}

void TUnitList::refresh() {
  Clear();
  const std::optional<std::string> bytes = source_.Read(files::kExtraUnits);
  if (bytes) ParseExtraUnitFile(*bytes, *this);
}

std::string TUnitList::PriceOf(std::string_view productId, std::string_view unitName) const {
  // A linear scan in which the first record matching both texts byte for byte wins.
  for (const auto& unit : *this) {
    if (unit->ProductID == productId && unit->UnitName == unitName) return unit->Price;
  }
  return "-1";
}

}  // namespace orvanta::catalogue
