#pragma once
// Small helpers the pad menu designer's views share: a read-only cell, a category tree filled
// from a padmenu::CategoryTree, and the path of a tree item.
#include <QString>
#include <QTableWidgetItem>
#include <QTreeWidget>
#include <string>

#include "waiterhub/padmenu/category_tree.h"

namespace orvanta::waiterhub::app {

QString ToQ(const std::string& utf8);
std::string FromQ(const QString& text);
QTableWidgetItem* ReadOnlyCell(const std::string& utf8);
// Clears `tree` and shows the root and every node, expanded.
void ShowCategoryTree(QTreeWidget* tree, const padmenu::CategoryTree& categories);
padmenu::NodePath PathOf(const QTreeWidgetItem* item);
QTreeWidgetItem* ItemAt(QTreeWidget* tree, const padmenu::NodePath& path);

}  // namespace orvanta::waiterhub::app
