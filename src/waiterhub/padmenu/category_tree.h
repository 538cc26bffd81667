#pragma once
// A pad menu's category tree: the root "菜品类别" and one node per category, placed by its parent
// identifier while the list is read in depth-first order. Siblings can be moved up and down, and
// the tree is saved as the menu's category file (id 4 bytes, name 10, parent id 4). Texts are GBK.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/category.h"

namespace orvanta::waiterhub::padmenu {

struct CategoryNode {
  std::string id;
  std::string label;
  std::string parentId;  // as the list gave it; saved as it is
  std::vector<CategoryNode> children;
};

// A node's place: the child indices from the root down (empty: the root).
using NodePath = std::vector<int>;

class CategoryTree {
 public:
  // The categories in list order. A category goes under the root when its parent identifier is
  // empty or its own; under the node before it when that is its parent; else under the nearest
  // ancestor of the node before it with that identifier; a parent found nowhere on that line
  // puts it under the root.
  static CategoryTree Build(const catalogue::TCategoryList& categories);
  // The program's categories (the category files), replaced by the menu's category file when it
  // has one.
  static CategoryTree ForPadMenu(const std::filesystem::path& folder, std::string_view menuId);

  const CategoryNode& Root() const { return root_; }
  // nullptr when the path leads nowhere.
  const CategoryNode* At(const NodePath& path) const;

  // Moves the node before its previous sibling / after its next one; the node's new path, or the
  // same path when it has no such sibling.
  NodePath MoveUp(const NodePath& path);
  NodePath MoveDown(const NodePath& path);

  // The category file's bytes: one line per node in tree order, the root excepted.
  std::string FileBytes() const;
  // Writes txt\类别菜谱<menuId>.TXT whole. Throws std::runtime_error (also for an id that cannot
  // name a file there).
  void Save(const std::filesystem::path& folder, std::string_view menuId) const;

 private:
  CategoryNode root_;
};

}  // namespace orvanta::waiterhub::padmenu
