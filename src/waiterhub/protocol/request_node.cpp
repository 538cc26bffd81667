/*
 * Wraps a pugixml node so handlers read request fields by 1-based element position or by name;
 * Field and Named go through Child or ChildNamed and then Text, so every value is converted from
 * the parsed UTF-8 to GBK in one place.
 */
#include "waiterhub/protocol/request_node.h"

#include "waiterhub/protocol/xml_encoding.h"

namespace orvanta::waiterhub::protocol {
namespace {

// Counts element children only, so text, comments or whitespace between fields never shift
// positions; a position of 0 or below, or past the last element, gives the empty node.
pugi::xml_node ElementAt(pugi::xml_node parent, int position) {
  if (position < 1) return {};
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && --position == 0) return child;
  }
  return {};
}

}  // namespace

std::string RequestNode::Field(int position) const { return Child(position).Text(); }

std::string RequestNode::Named(const char* name) const { return ChildNamed(name).Text(); }

std::string RequestNode::Attr(const char* name) const {
  return XmlToGbk(node_.attribute(name).value());
}

std::string RequestNode::Text() const { return XmlToGbk(node_.text().get()); }

RequestNode RequestNode::Child(int position) const {
  return RequestNode(ElementAt(node_, position));
}

RequestNode RequestNode::ChildNamed(const char* name) const {
  return RequestNode(node_.child(name));
}

std::vector<RequestNode> RequestNode::Children() const {
  std::vector<RequestNode> children;
  for (pugi::xml_node child : node_.children()) {
    if (child.type() == pugi::node_element) children.emplace_back(child);
  }
  return children;
}

int RequestNode::ChildCount() const {
  int count = 0;
  for (pugi::xml_node child : node_.children()) count += child.type() == pugi::node_element;
  return count;
}

}  // namespace orvanta::waiterhub::protocol
