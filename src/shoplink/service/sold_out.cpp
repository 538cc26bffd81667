/*
 * Reads the front desk's sold-out rows afresh on each call and collects the codes with nothing
 * left. A count that does not parse ("abc") or is 0 or less marks the dish; "2" does not. Rows
 * without a code are skipped, and the set keeps a repeated code once.
 */
#include "shoplink/service/sold_out.h"

#include "catalogue/file_rows.h"
#include "catalogue/utf8.h"
#include "text/currency.h"

namespace orvanta::shoplink::service {

std::set<std::string> SoldOutDishes(const std::filesystem::path& programFolder) {
  std::set<std::string> codes;
  for (const catalogue::SoldOutRow& row :
       catalogue::ReadRowFile<catalogue::SoldOutRow>(programFolder)) {
    if (row.code.empty()) continue;
    const std::optional<text::Currency> left = text::Currency::Parse(row.qty);
    if (!left || *left <= text::Currency()) codes.insert(catalogue::Utf8(row.code));
  }
  return codes;
}

}  // namespace orvanta::shoplink::service
