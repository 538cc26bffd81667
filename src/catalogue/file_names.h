#pragma once
// The catalogue files in the program folder, spelled as the front desk writes them. On disk the
// names are UTF-8; folders and extensions match without regard to case.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::catalogue::files {

inline constexpr std::string_view kDishes = "txt\\菜品表.TXT";
inline constexpr std::string_view kDishExtensions = "TXT\\菜品表扩展.txt";
inline constexpr std::string_view kTasteGroups = "txt\\客户要求类别表.TXT";
inline constexpr std::string_view kTastes = "txt\\客户要求表.TXT";
inline constexpr std::string_view kAreas = "txt\\楼层表.TXT";
inline constexpr std::string_view kBigCategories = "txt\\菜品类别大类表.TXT";
inline constexpr std::string_view kCategories = "txt\\菜品类别表.TXT";
inline constexpr std::string_view kTables = "txt\\包房名称表.TXT";
inline constexpr std::string_view kTableTypes = "txt\\桌台类型表.TXT";
inline constexpr std::string_view kSetHeaders = "txt\\菜品套餐表.TXT";
inline constexpr std::string_view kSetContents = "txt\\菜品套餐内容表.TXT";
inline constexpr std::string_view kExtraUnits = "txt\\多单位.TXT";
inline constexpr std::string_view kReturnReasons = "txt\\退菜理由表.TXT";
inline constexpr std::string_view kSoldOut = "txt\\沽清表.TXT";
inline constexpr std::string_view kUsers = "txt\\用户表.TXT";
inline constexpr std::string_view kCustomers = "txt\\客户表.TXT";
inline constexpr std::string_view kQueryPages = "txt\\查询.TXT";
inline constexpr std::string_view kPadMenus = "txt\\菜谱表.TXT";

// Names built from an identifier that may come from a device. An identifier that could leave the
// txt folder (a folder separator, "..", a control byte) or is empty gives nullopt.
std::optional<std::string> NamedMenu(std::string_view menuId);             // txt\<id>.TXT
std::optional<std::string> PadMenuContent(std::string_view padMenuId);     // txt\菜谱<id>.TXT
std::optional<std::string> PadMenuCategories(std::string_view padMenuId);  // txt\类别菜谱<id>.TXT

}  // namespace orvanta::catalogue::files
