#include "waiterhub/padmenu/category_tree.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::padmenu {
namespace {

catalogue::TCategoryList List(std::vector<std::array<const char*, 3>> rows) {
  catalogue::TCategoryList list(catalogue::CatalogueSource{});
  for (const auto& [id, name, parent] : rows) {
    auto category = std::make_unique<catalogue::TCategory>();
    category->ID = id;
    category->Name = name;
    category->ParentID = parent;
    list.Add(std::move(category));
  }
  return list;
}

// "label(child child)" of every node under `node`.
std::string Shape(const CategoryNode& node) {
  std::string out;
  for (const CategoryNode& child : node.children) {
    if (!out.empty()) out += " ";
    out += child.label;
    if (!child.children.empty()) out += "(" + Shape(child) + ")";
  }
  return out;
}

TEST(CategoryTreeTest, CategoriesArePlacedByTheirParentAlongTheLineOfTheNodeBefore) {
  const auto tree = CategoryTree::Build(List({
      {"99", "A", ""},       // root: no parent
      {"01", "a1", "99"},    // under the node before
      {"02", "a1x", "01"},   // under the node before
      {"03", "a2", "99"},    // under an ancestor of the node before
      {"98", "B", "98"},     // root: its own id
      {"04", "lost", "77"},  // a parent nowhere on the line: the root
      {"05", "late", "01"},  // 01 is no longer on the line: the root
  }));
  EXPECT_EQ(tree.Root().label, orvanta::testing::G("菜品类别"));
  EXPECT_EQ(Shape(tree.Root()), "A(a1(a1x) a2) B lost late");
}

TEST(CategoryTreeTest, UpAndDownMoveAmongSiblingsOnly) {
  auto tree = CategoryTree::Build(
      List({{"99", "A", ""}, {"01", "a1", "99"}, {"02", "a2", "99"}, {"98", "B", ""}}));
  EXPECT_EQ(tree.MoveUp({0, 1}), (NodePath{0, 0}));
  EXPECT_EQ(Shape(tree.Root()), "A(a2 a1) B");
  EXPECT_EQ(tree.MoveUp({0, 0}), (NodePath{0, 0}));    // no sibling before
  EXPECT_EQ(tree.MoveDown({0, 1}), (NodePath{0, 1}));  // no sibling after
  EXPECT_EQ(tree.MoveDown({0}), (NodePath{1}));
  EXPECT_EQ(Shape(tree.Root()), "B A(a2 a1)");
  EXPECT_EQ(tree.MoveUp({}), (NodePath{}));  // the root stays
  EXPECT_EQ(tree.MoveDown({7, 3}), (NodePath{7, 3}));
}

TEST(CategoryTreeTest, SavedInTreeOrderWithFixedWidthsAndReadBackForTheMenu) {
  orvanta::testing::TempFolder home;
  auto tree = CategoryTree::Build(
      List({{"9901", "Hot", ""}, {"0901", "Soup", "9901"}, {"0902", "LongerThanTen", "9901"}}));
  tree.MoveDown({0, 0});
  tree.Save(home.Path(), "3");
  const std::string bytes = platform::ReadFile(home / "txt/类别菜谱3.TXT").value();
  EXPECT_EQ(bytes,
            "9901Hot           \r\n"
            "0902LongerThan9901\r\n"
            "0901Soup      9901\r\n");
  EXPECT_EQ(Shape(CategoryTree::ForPadMenu(home.Path(), "3").Root()), "Hot(LongerThan Soup)");
  EXPECT_THROW(tree.Save(home.Path(), "../3"), std::runtime_error);
}

}  // namespace
}  // namespace orvanta::waiterhub::padmenu
