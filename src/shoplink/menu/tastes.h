#pragma once
// The tastes of KOUW. Kind 0 is a taste entered in the taste window, kind 1 one that the dish
// dialog added when a surcharge named it. Identifiers are three-digit texts ("001"); a new taste
// gets the next free one, so that lookups by REQ_ID, the dishes' taste lists and the export find
// it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

inline constexpr int kTasteByHand = 0;
inline constexpr int kTasteFromDish = 1;

struct Taste {
  std::string id;
  std::string name;
  std::string quickCode;
  int kind = kTasteByHand;
};

// The tastes entered by hand (kind 0), in the order they were stored.
std::vector<Taste> HandEnteredTastes(store::Database& db);
// Every taste, ordered by identifier.
std::vector<Taste> AllTastes(store::Database& db);

// One more than the highest numeric identifier, as three digits; when 999 is taken, the lowest
// number still free. Throws std::runtime_error when all 999 are taken.
std::string NextTasteId(store::Database& db);

// Stores a new taste under NextTasteId with an empty parent and returns its identifier.
std::string InsertTaste(store::Database& db, std::string_view name, std::string_view quickCode,
                        int kind);
void UpdateTaste(store::Database& db, std::string_view id, std::string_view name,
                 std::string_view quickCode);

// The identifier of the first taste of that name.
std::optional<std::string> FindTasteByName(store::Database& db, std::string_view name);
// The identifier of the taste of that name, storing it as kind 1 when there is none (what a
// surcharge typed in the dish dialog does).
std::string FindOrAddTaste(store::Database& db, std::string_view name);

std::int64_t TasteChildren(store::Database& db, std::string_view id);
void DeleteTaste(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
