#pragma once
// Builds device protocol requests the way a PDA or tablet sends them.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::devclient {

// One child of the request's data element. Plain fields have a value; groups have children;
// list rows have attributes.
struct Field {
  std::string name;
  std::string value;  // UTF-8
  std::vector<Field> children{};
  std::vector<std::pair<std::string, std::string>> attributes{};
};

enum class Encoding { Gbk, Utf8, Utf16 };

struct DeviceRequest {
  std::string uid = "DEVCLIENT01";
  std::string dev = "pda";
  std::string cmd;  // the command word as sent (scrambled already when it must be)
  std::string seq = "1";
  std::string lantype;  // empty: attribute left out
  std::vector<Field> fields;
  bool dnt = false;  // ask the gateway to close after the answer
};

// Parses command-line style field words, in order:
//   value            a positional field (element name f<position>)
//   name=value       a named field
//   name=(a,b,c)     a group whose children are positional fields (quote it in a shell)
//   name[k=v,k2=v2]  a list row: an element with attributes
// Returns false with a message for a word it cannot read.
bool ParseFieldWord(std::string_view word, int position, Field* field, std::string* error);

// The request document as bytes in the given encoding: GBK and UTF-8 carry a declaration that
// names them; UTF-16 is little-endian without declaration change (devices send it that way).
std::string BuildRequest(const DeviceRequest& request, Encoding encoding);

}  // namespace orvanta::devclient
