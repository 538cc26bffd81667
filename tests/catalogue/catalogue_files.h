#pragma once
// Builds small catalogue folders for the tests: GBK lines written where the front desk puts them.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_source.h"
#include "catalogue/file_rows.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/lines.h"

namespace orvanta::catalogue::testing {

using orvanta::testing::G;
using orvanta::testing::TempFolder;

// Lines joined with CR LF after each.
inline std::string Lines(std::initializer_list<std::string> lines) {
  return text::JoinLines(std::vector<std::string>(lines));
}

template <typename Row>
std::string RowsOf(std::initializer_list<Row> rows) {
  return WriteRows<Row>(std::vector<Row>(rows));
}

// The text padded with blanks to `width` bytes (never cut): builds lines byte by byte.
inline std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

class CatalogueFolder {
 public:
  void Put(std::string_view name, std::string_view bytes) const {
    WriteCatalogueFile(folder_.Path(), name, bytes);
  }
  CatalogueSource Source(Variant variant) const { return {folder_.Path(), variant}; }
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
};

}  // namespace orvanta::catalogue::testing
