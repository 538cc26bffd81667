#pragma once
// Writing answer fields: values are GBK, the XML library holds them as UTF-8.
#include <string_view>

#include <pugixml.hpp>

namespace orvanta::waiterhub::protocol {

class AnswerNode {
 public:
  AnswerNode() = default;
  explicit AnswerNode(pugi::xml_node node) : node_(node) {}

  bool Exists() const { return static_cast<bool>(node_); }
  pugi::xml_node Xml() const { return node_; }

  // Appends a child element, with `text` when it is not empty.
  AnswerNode Add(const char* name, std::string_view text = {});
  // Sets an attribute (appended in call order).
  AnswerNode& Set(const char* name, std::string_view value);
  AnswerNode& SetText(std::string_view text);
  // Removes every child (the fields of an answer that turns into an error answer).
  void Clear();

 private:
  pugi::xml_node node_;
};

}  // namespace orvanta::waiterhub::protocol
