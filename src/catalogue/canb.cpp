/*
 * Loads the return reasons from their file into a TCanbList. Each record line becomes one TCanb
 * whose ID is cut raw (untrimmed) while Name and Kind go through Cut.
 */
#include "catalogue/canb.h"

#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"

namespace orvanta::catalogue {

void ParseReturnReasonFile(std::string_view fileBytes, TCanbList& reasons) {
  namespace col = layout::return_reason;
  reasons.Clear();
  for (std::string_view line : RecordLines(fileBytes)) {
    auto reason = std::make_unique<TCanb>();
    reason->ID = layout::CutRaw(line, col::kId);
    reason->Name = layout::Cut(line, col::kName);
    reason->Kind = layout::Cut(line, col::kKind);
    reasons.Add(std::move(reason));
  }
}

TCanbList::TCanbList(CatalogueSource source) : source_(std::move(source)) {}

void TCanbList::refresh() {
  // Clearing first means a missing file leaves the list empty rather than keeping stale reasons.
  Clear();
  const std::optional<std::string> bytes = source_.Read(files::kReturnReasons);
  if (bytes) ParseReturnReasonFile(*bytes, *this);
}

}  // namespace orvanta::catalogue
