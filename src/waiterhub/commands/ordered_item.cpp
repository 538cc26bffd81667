/*
 * Copies the attributes of each item element into an OrderedItem, keeping their bytes as received
 * and the list's document order.
 */
#include "waiterhub/commands/ordered_item.h"

namespace orvanta::waiterhub::commands {

using protocol::RequestNode;

OrderedItem ReadOrderedItem(const RequestNode& item) {
  // The aggregate order follows OrderedItem's field order. The attribute names "Set" and "Exp"
  // keep the capital letters the device uses.
  return OrderedItem{item.Attr("uid"),     item.Attr("gds"),    item.Attr("qty"),
                     item.Attr("tasteid"), item.Attr("chucfs"), item.Attr("danw"),
                     item.Attr("price"),   item.Attr("addamt"), item.Attr("qty2"),
                     item.Attr("Set"),     item.Attr("Exp")};
}

std::vector<OrderedItem> ReadOrderedItems(const RequestNode& list) {
  std::vector<OrderedItem> items;
  for (const RequestNode& item : list.Children()) items.push_back(ReadOrderedItem(item));
  return items;
}

}  // namespace orvanta::waiterhub::commands
