#pragma once
// Fixed texts the loaders put into records, as GBK bytes (the records keep the file's encoding).
#include <string_view>

namespace orvanta::catalogue::gbk {

inline constexpr std::string_view kStar = "\xA1\xEF";                // ★, the free-name dish
inline constexpr std::string_view kPortion = "\xB7\xDD";             // 份, the default unit
inline constexpr std::string_view kDiningRoom = "\xB2\xCD\xCC\xFC";  // 餐厅, the default area

}  // namespace orvanta::catalogue::gbk
