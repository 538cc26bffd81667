// Feeds arbitrary bytes to the taste loader: the last byte says which files exist, the rest is
// split into the taste group file and the taste file (FuzzedDataProvider: the group file ends at a
// backslash followed by another byte). make_seeds.py packs the demo files in this form.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "catalogue/kouw.h"

using namespace orvanta::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  const std::string groups = input.ConsumeRandomLengthString();
  const std::string tastes = input.ConsumeRemainingBytesAsString();
  const Variant variant = shape & 4 ? Variant::Waiterhub : Variant::Shoplink;

  TKouwMgr list(CatalogueSource{});  // no folder: loads nothing by itself
  ParseTasteFiles(shape & 1 ? std::optional<std::string_view>(groups) : std::nullopt,
                  shape & 2 ? std::optional<std::string_view>(tastes) : std::nullopt, variant,
                  list);
  if (!(shape & 2) && list.Count() != 0) std::abort();  // nothing without the taste file
  // A taste's group record is listed.
  std::string ids;
  for (const auto& taste : list) {
    if (!taste->KouwLB.empty() && list.Indexof(taste->KouwLB) < 0) std::abort();
    ids += taste->ID + ",";
  }
  (void)list.GetKouwStr(ids);
  return 0;
}
