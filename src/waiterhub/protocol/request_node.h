#pragma once
// Reading request fields. A device names positional fields as it likes, so positions count child
// elements (1 = first); a missing position or name reads as empty text. Values are GBK.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace orvanta::waiterhub::protocol {

class RequestNode {
 public:
  RequestNode() = default;
  explicit RequestNode(pugi::xml_node node) : node_(node) {}

  bool Exists() const { return static_cast<bool>(node_); }
  pugi::xml_node Xml() const { return node_; }

  // Text of the child element at `position` (1-based).
  std::string Field(int position) const;
  // Text of the first child element called `name`.
  std::string Named(const char* name) const;
  // Value of this element's attribute `name`.
  std::string Attr(const char* name) const;
  // This element's own text.
  std::string Text() const;

  // The child element at `position` / called `name` (a group of fields); empty when missing.
  RequestNode Child(int position) const;
  RequestNode ChildNamed(const char* name) const;
  // The child elements of this element.
  std::vector<RequestNode> Children() const;
  // A list field: the child elements of the child at `position` (items whose values are
  // attributes, or groups read by position).
  std::vector<RequestNode> Items(int position) const { return Child(position).Children(); }
  int ChildCount() const;

 private:
  pugi::xml_node node_;
};

}  // namespace orvanta::waiterhub::protocol
