#pragma once
// The restaurant's tables.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

struct TZuot {
  std::string ID;    // 4 bytes
  std::string Code;  // empty when loaded
  std::string Name;
  std::string DeptID;    // area; "01" when the file leaves it blank
  std::string Stat;      // current state, set at run time by the table-state commands
  std::string DeskType;  // table type code
  std::string MaxSeat;   // not loaded

  void SetStat(std::string stat) { Stat = std::move(stat); }
};

class TZuotList : public TObjectList<TZuot> {
 public:
  // Empty until refresh().
  explicit TZuotList(CatalogueSource source);
  void refresh();

  using TObjectList<TZuot>::IndexOf;
  int IndexOf(std::string_view tableId) const override;
  int IndexOfName(std::string_view tableName) const;
  // Empties every table's state before a new state list is applied.
  void ClearStat();

 private:
  CatalogueSource source_;
};

// Fills `tables` (cleared first) from the table file's bytes.
void ParseTableFile(std::string_view fileBytes, TZuotList& tables);

}  // namespace orvanta::catalogue
