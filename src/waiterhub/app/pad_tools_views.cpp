/*
 * Converts text between std::string and QString, makes read-only table cells, and shows a
 * padmenu::CategoryTree in a QTreeWidget. PathOf and ItemAt turn tree items into index paths and
 * back, so a node picked before ShowCategoryTree rebuilds the tree can be found again afterwards.
 */
#include "pad_tools_views.h"

#include "text/codec.h"

namespace orvanta::waiterhub::app {
namespace {

void AddChildren(QTreeWidgetItem* item, const padmenu::CategoryNode& node) {
  for (const padmenu::CategoryNode& child : node.children) {
    // Labels are held as GBK bytes and are converted to UTF-8 before ToQ reads them.
    auto* childItem = new QTreeWidgetItem(item, {ToQ(text::GbkToUtf8(child.label))});
    AddChildren(childItem, child);
  }
}

}  // namespace

QString ToQ(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string FromQ(const QString& text) { return text.toStdString(); }

QTableWidgetItem* ReadOnlyCell(const std::string& utf8) {
  auto* item = new QTableWidgetItem(ToQ(utf8));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

void ShowCategoryTree(QTreeWidget* tree, const padmenu::CategoryTree& categories) {
  tree->clear();
  auto* root = new QTreeWidgetItem(tree, {ToQ(text::GbkToUtf8(categories.Root().label))});
  AddChildren(root, categories.Root());
  tree->expandAll();
}

padmenu::NodePath PathOf(const QTreeWidgetItem* item) {
  padmenu::NodePath path;
  while (item && item->parent()) {
    // Puts each level's child index in front, leaving the root out: the second child of the root's
    // first child gives {0, 1}, and the root or a null item gives an empty path.
    path.insert(path.begin(), item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item)));
    item = item->parent();
  }
  return path;
}

QTreeWidgetItem* ItemAt(QTreeWidget* tree, const padmenu::NodePath& path) {
  QTreeWidgetItem* item = tree->topLevelItem(0);
  for (int index : path) {
    // A path that runs past the tree yields nullptr rather than an out-of-range child; an empty
    // path yields the root.
    if (!item || index >= item->childCount()) return nullptr;
    item = item->child(index);
  }
  return item;
}

}  // namespace orvanta::waiterhub::app
