#pragma once
// The dishes sold out now, as the front desk lists them in txt\沽清表.TXT (code, name, what is
// left). The file is read afresh at every review, since the front desk rewrites it all day.
#include <filesystem>
#include <set>
#include <string>

namespace orvanta::shoplink::service {

// The codes of the dishes listed with nothing left: a count that is not a number above 0. A dish
// listed with some left is not sold out; a missing or unreadable file lists none.
std::set<std::string> SoldOutDishes(const std::filesystem::path& programFolder);

}  // namespace orvanta::shoplink::service
