// Feeds arbitrary bytes to the set meal loader over a menu parsed from the same input: the last
// byte says which files exist, the rest is split into the dish, set header and set content files
// (FuzzedDataProvider: each file but the last ends at a backslash followed by another byte).
// make_seeds.py packs the demo files in this form.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "catalogue/category.h"
#include "catalogue/menu_list.h"
#include "catalogue/store.h"

using namespace orvanta::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  const std::string dishes = input.ConsumeRandomLengthString();
  const std::string headers = input.ConsumeRandomLengthString();
  const std::string contents = input.ConsumeRemainingBytesAsString();
  const Variant variant = shape & 4 ? Variant::Waiterhub : Variant::Shoplink;

  TMenuList menu(variant);
  ParseDishFile(dishes, nullptr, menu);
  TCategoryList categories({});
  ParseCategoryFiles(std::nullopt, dishes, categories);
  TStoreList sets({}, {[&]() -> TMenuList& { return menu; }, {}});
  ParseSetFiles(shape & 1 ? std::optional<std::string_view>(headers) : std::nullopt,
                shape & 2 ? std::optional<std::string_view>(contents) : std::nullopt, variant, menu,
                &categories, sets);

  // Every set record names a dish of the menu.
  for (const auto& record : sets) {
    if (menu.TProductList::IndexOf(std::string_view(record->Address)) < 0) std::abort();
  }
  return 0;
}
