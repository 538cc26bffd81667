#pragma once
// One line of an order as a device sends it: an item of the item list of `adddish` (and of
// `payadddish`), all values attributes, GBK as received.
#include <string>
#include <vector>

#include "waiterhub/protocol/request_node.h"

namespace orvanta::waiterhub::commands {

struct OrderedItem {
  std::string uid;      // the device's order number of this line (per device and day)
  std::string gds;      // dish code as the device knows it
  std::string qty;      // quantity
  std::string tasteid;  // taste ids separated by ","; a free text stands for itself
  std::string chucfs;   // cooking-method code
  std::string danw;     // unit name
  std::string price;    // the device's price; empty or "-1": none
  std::string addamt;   // extra charge; numerically 0 counts as none
  std::string qty2;     // second quantity
  std::string set;      // non-empty on the head line of a set meal
  std::string exp;      // non-empty on the head line and the member lines of a set meal
};

OrderedItem ReadOrderedItem(const protocol::RequestNode& item);
// The items of an item-list element, in document order.
std::vector<OrderedItem> ReadOrderedItems(const protocol::RequestNode& list);

}  // namespace orvanta::waiterhub::commands
