/*
 * Turns command-line field words into Field trees, and a DeviceRequest into the bytes a device
 * sends. ParseFieldWord tries three forms in order: a list row, then a named field or group, then
 * a positional field. BuildRequest writes the orvanta root with its attributes and a data element,
 * which AddField fills by recursing through groups. It prepends the declaration for the chosen
 * encoding before converting the bytes.
 */
#include "device_request.h"

#include <pugixml.hpp>

#include <sstream>

#include "text/codec.h"

namespace orvanta::devclient {
namespace {

// Splits at every comma, with no nesting or quoting: "a,,b" gives "a", "", "b", and an empty
// string gives one empty part.
std::vector<std::string_view> SplitTopLevel(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ',') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  // A leading digit or hyphen is refused: "_x" and "x-1" pass, "9x" and "-x" fail.
  return !std::isdigit(static_cast<unsigned char>(s.front())) && s.front() != '-';
}

void AddField(pugi::xml_node parent, const Field& field) {
  pugi::xml_node node = parent.append_child(field.name.c_str());
  for (const auto& [key, value] : field.attributes) {
    node.append_attribute(key.c_str()).set_value(value.c_str());
  }
  for (const Field& child : field.children) AddField(node, child);
  if (field.children.empty() && !field.value.empty()) {
    node.append_child(pugi::node_pcdata).set_value(field.value.c_str());
  }
}

}  // namespace

bool ParseFieldWord(std::string_view word, int position, Field* field, std::string* error) {
  *field = Field{};
  const std::size_t eq = word.find('=');
  const std::size_t bracket = word.find('[');
  // The list-row form applies only when '[' comes before any '=' and the word ends in ']', so
  // "a=b[c]" is a named field whose value is "b[c]".
  if (bracket != std::string_view::npos && (eq == std::string_view::npos || bracket < eq) &&
      word.back() == ']') {
    field->name = std::string(word.substr(0, bracket));
    if (!IsName(field->name)) {
      *error = "bad list row name in: " + std::string(word);
      return false;
    }
    for (std::string_view pair :
         SplitTopLevel(word.substr(bracket + 1, word.size() - bracket - 2))) {
      const std::size_t at = pair.find('=');
      if (at == std::string_view::npos || !IsName(pair.substr(0, at))) {
        *error = "bad attribute in: " + std::string(word);
        return false;
      }
      field->attributes.emplace_back(pair.substr(0, at), pair.substr(at + 1));
    }
    return true;
  }
  // A word whose text before '=' is no name, such as "1=2", falls through and becomes a positional
  // field holding the whole word.
  if (eq != std::string_view::npos && IsName(word.substr(0, eq))) {
    field->name = std::string(word.substr(0, eq));
    std::string_view value = word.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
      int child = 0;
      for (std::string_view part : SplitTopLevel(value.substr(1, value.size() - 2))) {
        Field f;
        // Group children are numbered from 1 within the group: "g=(x,y)" gives f1=x and f2=y.
        f.name = "f" + std::to_string(++child);
        f.value = std::string(part);
        field->children.push_back(std::move(f));
      }
    } else {
      field->value = std::string(value);
    }
    return true;
  }
  field->name = "f" + std::to_string(position);
  field->value = std::string(word);
  return true;
}

std::string BuildRequest(const DeviceRequest& request, Encoding encoding) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("orvanta");
  root.append_attribute("UID").set_value(request.uid.c_str());
  root.append_attribute("cmd").set_value(request.cmd.c_str());
  root.append_attribute("seq").set_value(request.seq.c_str());
  root.append_attribute("dev").set_value(request.dev.c_str());
  if (!request.lantype.empty()) root.append_attribute("lantype").set_value(request.lantype.c_str());
  if (request.dnt) root.append_attribute("dnt").set_value("1");
  pugi::xml_node data = root.append_child("data");
  for (const Field& field : request.fields) AddField(data, field);

  std::ostringstream body;
  doc.save(body, "", pugi::format_raw | pugi::format_no_declaration);
  switch (encoding) {
    case Encoding::Gbk:
      return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n" + text::Utf8ToGbk(body.str());
    case Encoding::Utf8:
      return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body.str();
    case Encoding::Utf16:
      // The declaration is converted together with the body, so every byte is UTF-16LE.
      return text::Utf8ToUtf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + body.str());
  }
  return {};
}

}  // namespace orvanta::devclient
