#pragma once
// Tastes (customer requirements such as "less salt") and their groups.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_source.h"
#include "catalogue/object_list.h"

namespace orvanta::catalogue {

// One taste, or the record that heads a taste group (its ID is the group code followed by the
// group's first taste id, and KouwLB carries the same text).
struct TKouw {
  int iType = 0;   // taste kind
  std::string ID;  // 3-byte taste id, or the group record's id
  std::string Name;
  std::string Code;    // quick code
  std::string KouwLB;  // the group record's id the taste belongs to; empty without a group
};

class TKouwList : public TObjectList<TKouw> {
 public:
  using TObjectList<TKouw>::IndexOf;
  // First record whose ID equals the text, ignoring ASCII case; -1 if none.
  int Indexof(std::string_view id) const;
  int IndexOf(std::string_view id) const override { return Indexof(id); }
  // The ID of the first record whose Name equals the text, ignoring ASCII case; empty if none.
  std::string GetID(std::string_view name) const;
};

class TKouwMgr : public TKouwList {
 public:
  // Loads the taste files at once.
  explicit TKouwMgr(CatalogueSource source);

  // Clears and loads the taste files; read errors end a stage silently.
  void Refresh();

  // The names of a comma list of taste ids joined by ","; an id not in the list stands for
  // itself, empty pieces are dropped.
  std::string GetKouwStr(std::string_view kouwIds) const;

 private:
  CatalogueSource source_;
};

// Fills `tastes` (cleared first) from the bytes of the taste group file and the taste file; a
// missing file is nullopt. With groups, each group's tastes follow a group record and tastes
// without a group come last; without groups (or when they yield nothing) the taste file alone
// is read.
void ParseTasteFiles(std::optional<std::string_view> groupFileBytes,
                     std::optional<std::string_view> tasteFileBytes, Variant variant,
                     TKouwList& tastes);

}  // namespace orvanta::catalogue
