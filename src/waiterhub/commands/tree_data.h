#pragma once
// `treedata` (GetATreeData): lists a device shows as trees, answered at once. Each result is a
// `row` with a text and the attributes `code` and `stat`; the fourth field names the list:
//
// | kind                          | rows                                                       |
// |-------------------------------|------------------------------------------------------------|
// | shitj                         | market-price dishes (price kind "T") by code: name, code,  |
// |                               | price "/" unit                                             |
// | picdir, skindir, mediadir     | the files of CaipPic, Skins, media: name, size, packed date |
// | game, rebate                  | discount templates: name, code                              |
// | Dailynew, Recommend           | daily new dishes, chef's recommendations: name, code,       |
// |                               | price "/" unit                                              |
//
// Another kind gets an empty answer.
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void GetATreeData(protocol::CommandContext& ctx);

inline constexpr std::string_view kDiscountTemplates = "txt\\折扣模板.TXT";
inline constexpr std::string_view kDailyNewDishes = "txt\\每日新菜.TXT";
inline constexpr std::string_view kChefRecommendations = "txt\\厨师推荐.TXT";

}  // namespace orvanta::waiterhub::commands
