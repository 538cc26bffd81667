/*
 * Thin wrapper over a pugixml node that converts each GBK value to the XML library's form before
 * storing it, so callers never handle UTF-8. Set reuses an existing attribute rather than
 * appending a duplicate.
 */
#include "waiterhub/protocol/answer_node.h"

#include "waiterhub/protocol/xml_encoding.h"

namespace orvanta::waiterhub::protocol {

AnswerNode AnswerNode::Add(const char* name, std::string_view text) {
  AnswerNode child(node_.append_child(name));
  if (!text.empty()) child.SetText(text);
  return child;
}

AnswerNode& AnswerNode::Set(const char* name, std::string_view value) {
  pugi::xml_attribute a = node_.attribute(name);
  if (!a) a = node_.append_attribute(name);
  a.set_value(GbkToXml(value).c_str());
  return *this;
}

AnswerNode& AnswerNode::SetText(std::string_view text) {
  node_.text().set(GbkToXml(text).c_str());
  return *this;
}

void AnswerNode::Clear() { node_.remove_children(); }

}  // namespace orvanta::waiterhub::protocol
