/*
 * Builds a pad menu's category tree from a category list read in order, placing each category by
 * searching back along the path of the node added just before it. Nodes are addressed by NodePath
 * index lists. MoveUp and MoveDown swap whole sibling subtrees and return the moved node's new
 * path. FileBytes writes the tree depth-first, so a saved file read back through Build puts each
 * child right after the nodes on its parent's line.
 */
#include "waiterhub/padmenu/category_tree.h"

#include <stdexcept>
#include <utility>

#include "catalogue/catalogue_source.h"
#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "text/codec.h"

namespace orvanta::waiterhub::padmenu {
namespace {

// An empty path gives the root. Any negative or out-of-range index gives nullptr.
CategoryNode* NodeAt(CategoryNode& root, const NodePath& path) {
  CategoryNode* node = &root;
  for (int index : path) {
    if (index < 0 || index >= static_cast<int>(node->children.size())) return nullptr;
    node = &node->children[static_cast<std::size_t>(index)];
  }
  return node;
}

// Pre-order: each node's line comes before its children's lines, which is the order Build needs to
// find their parent.
void AppendLines(const CategoryNode& node, std::string& bytes) {
  for (const CategoryNode& child : node.children) {
    bytes +=
        catalogue::WriteRow(catalogue::PadMenuCategoryRow{child.id, child.label, child.parentId});
    bytes += "\r\n";
    AppendLines(child, bytes);
  }
}

}  // namespace

CategoryTree CategoryTree::Build(const catalogue::TCategoryList& categories) {
  CategoryTree tree;
  tree.root_.label = text::Utf8ToGbk("菜品类别");
  NodePath previous;  // the path of the node added last; empty before the first
  for (int i = 0; i < categories.Count(); ++i) {
    const catalogue::TCategory& category = categories[i];
    NodePath parent;  // the root
    const std::string& parentId = category.ParentID;
    if (!parentId.empty() && parentId != category.ID) {
      // The node before, then its ancestors, nearest first.
      for (NodePath line = previous; !line.empty(); line.pop_back()) {
        if (NodeAt(tree.root_, line)->id == parentId) {
          parent = line;
          break;
        }
      }
    }
    CategoryNode* under = NodeAt(tree.root_, parent);
    under->children.push_back(CategoryNode{category.ID, category.Name, category.ParentID, {}});
    // The new node's path is its parent's path plus its index, and it becomes the start of the
    // next search.
    parent.push_back(static_cast<int>(under->children.size()) - 1);
    previous = std::move(parent);
  }
  return tree;
}

CategoryTree CategoryTree::ForPadMenu(const std::filesystem::path& folder,
                                      std::string_view menuId) {
  catalogue::TCategoryList categories(catalogue::CatalogueSource{folder});
  categories.refresh();
  // A menu id that cannot name a file loads no menu file and keeps only the program's categories.
  if (std::optional<std::string> file = catalogue::files::PadMenuCategories(menuId)) {
    categories.LoadCaipuCate(*file);
  }
  return Build(categories);
}

const CategoryNode* CategoryTree::At(const NodePath& path) const {
  return NodeAt(const_cast<CategoryNode&>(root_), path);
}

NodePath CategoryTree::MoveUp(const NodePath& path) {
  // The root, a path that leads nowhere, and a first child are returned unchanged. After a swap,
  // the former previous sibling's path has changed as well.
  if (path.empty() || !At(path) || path.back() == 0) return path;
  NodePath parentPath(path.begin(), path.end() - 1);
  auto& siblings = NodeAt(root_, parentPath)->children;
  const auto index = static_cast<std::size_t>(path.back());
  std::swap(siblings[index], siblings[index - 1]);
  NodePath moved = path;
  --moved.back();
  return moved;
}

NodePath CategoryTree::MoveDown(const NodePath& path) {
  if (path.empty() || !At(path)) return path;
  NodePath parentPath(path.begin(), path.end() - 1);
  auto& siblings = NodeAt(root_, parentPath)->children;
  const auto index = static_cast<std::size_t>(path.back());
  // The last child stays in place.
  if (index + 1 >= siblings.size()) return path;
  std::swap(siblings[index], siblings[index + 1]);
  NodePath moved = path;
  ++moved.back();
  return moved;
}

std::string CategoryTree::FileBytes() const {
  std::string bytes;
  AppendLines(root_, bytes);
  return bytes;
}

void CategoryTree::Save(const std::filesystem::path& folder, std::string_view menuId) const {
  std::optional<std::string> file = catalogue::files::PadMenuCategories(menuId);
  if (!file) {
    // Save does not fall back to any other file name and refuses instead.
    throw std::runtime_error(text::Utf8ToGbk("菜谱编号不能用作文件名：") + std::string(menuId));
  }
  catalogue::WriteCatalogueFile(folder, *file, FileBytes());
}

}  // namespace orvanta::waiterhub::padmenu
