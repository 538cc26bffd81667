// Feeds arbitrary bytes to the dish file parser, and checks that a dish line read as a row is
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/file_rows.h"
#include "catalogue/menu_list.h"
#include "catalogue/utf8.h"
#include "text/lines.h"

using namespace orvanta::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Variant variant = size % 2 ? Variant::Waiterhub : Variant::Shoplink;
  TMenuList menu(variant);
  ParseDishFile(bytes, nullptr, menu);
  if (menu.Count() == 0 || menu.Last().PID() != FreeNameDishId(variant)) std::abort();
  if (menu.CustCaipID != menu.Last().PID()) std::abort();
  for (const auto& dish : menu) {
    if (dish->PID().empty()) std::abort();
    (void)Utf8(dish->Name1());
  }

  for (std::string_view line : orvanta::text::SplitLines(bytes)) {
    const DishRow row = ReadRow<DishRow>(line);
    bool oneLine = true;
    for (const auto& field : RowFormat<DishRow>::kFields) {
      oneLine = oneLine && (row.*field.member).find('\r') == std::string::npos;
    }
    if (oneLine && ReadRow<DishRow>(WriteRow(row)) != row) std::abort();
  }
  return 0;
}
