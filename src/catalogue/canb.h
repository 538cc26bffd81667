#pragma once
// Reasons for returning a dish (waiterhub).
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

struct TCanb {
  std::string ID;  // 2 bytes as the file holds them
  std::string Name;
  std::string Kind;  // 2 bytes
};

class TCanbList : public TObjectList<TCanb> {
 public:
  // Empty until refresh().
  explicit TCanbList(CatalogueSource source);
  void refresh();

  using TObjectList<TCanb>::IndexOf;
  int IndexOf(std::string_view id) const override { return FirstWith(&TCanb::ID, id); }

 private:
  CatalogueSource source_;
};

// Fills `reasons` (cleared first) from the return reason file's bytes.
void ParseReturnReasonFile(std::string_view fileBytes, TCanbList& reasons);

}  // namespace orvanta::catalogue
