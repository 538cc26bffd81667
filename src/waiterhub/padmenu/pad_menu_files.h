#pragma once
// The pad menus in the txt folder: the list txt\菜谱表.TXT (bytes 1-5 id, 6-15 name), each menu's
// dishes txt\菜谱<id>.TXT (one dish identifier a line) and its categories txt\类别菜谱<id>.TXT.
// Devices read them at their next request; every write replaces the file whole. Texts are GBK.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::waiterhub::padmenu {

// A refused change, with the message the window shows ("菜谱已存在！" + id, ...). GBK.
class EPadMenu : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PadMenu {
  std::string id;
  std::string name;
};

// The list; a missing or unreadable list file is an empty list.
std::vector<PadMenu> ReadPadMenus(const std::filesystem::path& folder);

// The id a typed menu number stands for: fitted to 5 bytes, then trimmed.
std::string PadMenuId(std::string_view typed);

// Appends the menu (id fitted to 5 bytes, name to 10) to the list and creates its empty dish
// file. Throws EPadMenu when the id or name is empty, the id cannot name a file in txt\, or the
// menu's dish file exists already ("菜谱已存在！" + id); std::runtime_error on a failed write.
void AddPadMenu(const std::filesystem::path& folder, std::string_view typedId,
                std::string_view name);

// Removes the first list line of `id` and the menu's dish file; its category file stays. False
// when the list has no such menu (nothing is changed). Throws std::runtime_error on a failed write.
bool RemovePadMenu(const std::filesystem::path& folder, std::string_view id);

// The menu's dish identifiers; none when its file is missing.
std::vector<std::string> ReadPadMenuDishes(const std::filesystem::path& folder,
                                           std::string_view id);
// Replaces the menu's dish file. Throws EPadMenu for an id that cannot name a file in txt\.
void WritePadMenuDishes(const std::filesystem::path& folder, std::string_view id,
                        const std::vector<std::string>& dishIds);

}  // namespace orvanta::waiterhub::padmenu
