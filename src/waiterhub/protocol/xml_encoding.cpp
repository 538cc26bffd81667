/*
 * Decides the encoding of a device request from its XML declaration and its bytes, converts it to
 * UTF-8 for parsing, and converts values and answers back to GBK where the wire needs it.
 * DecodeRequest records the wire encoding that EncodeAnswer later takes; XmlToGbk and GbkToXml
 * convert single values. Pure ASCII skips conversion because it reads the same in both encodings.
 */
#include "waiterhub/protocol/xml_encoding.h"

#include <algorithm>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/utf8.h"

namespace orvanta::waiterhub::protocol {
namespace {

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

enum class Family { Utf8, Gbk, Utf16, Other };

Family FamilyOf(std::string_view name) {
  const std::string n = text::ToLowerAscii(name);
  if (n.empty() || n == "utf-8" || n == "utf8") return Family::Utf8;
  if (n == "gbk" || n == "gb2312" || n == "cp936" || n == "ms936" || n == "windows-936" ||
      n == "x-gbk" || n == "gb18030" || n == "x-cp936" || n == "euc-cn") {
    return Family::Gbk;
  }
  if (n == "utf-16" || n == "utf-16le" || n == "unicode" || n == "ucs-2") return Family::Utf16;
  return Family::Other;
}

std::string GbkToUtf8Fast(std::string_view gbk) {
  return IsAscii(gbk) ? std::string(gbk) : text::GbkToUtf8(gbk);
}

}  // namespace

// Skips a UTF-8 byte-order mark and leading blanks, then looks only between "<?xml" and "?>"; for
// <?xml version="1.0" encoding='GBK'?> it returns GBK. The result is a view into `bytes`, and a
// name with no closing quote gives empty.
std::string_view DeclaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  while (!bytes.empty() && IsXmlSpace(bytes.front())) bytes.remove_prefix(1);
  if (bytes.substr(0, 5) != "<?xml") return {};
  std::string_view decl = bytes.substr(0, bytes.find("?>"));
  // An "encoding" not followed by = and a quote is skipped and the search goes on through the rest
  // of the declaration.
  for (std::size_t at = decl.find("encoding"); at != std::string_view::npos;
       at = decl.find("encoding", at + 1)) {
    std::size_t i = at + 8;
    while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') continue;
    ++i;
    while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) continue;
    const char quote = decl[i];
    const std::size_t end = decl.find(quote, i + 1);
    if (end == std::string_view::npos) return {};
    return decl.substr(i + 1, end - i - 1);
  }
  return {};
}

RequestText DecodeRequest(std::string_view bytes) {
  const std::string_view declared = DeclaredEncoding(bytes);
  switch (FamilyOf(declared)) {
    case Family::Utf8:
      // A UTF-8 or undeclared request that is not valid UTF-8 is read as GBK and reported with
      // wire GBK and the name "GBK".
      if (text::IsValidUtf8(bytes)) {
        return {std::string(bytes), WireEncoding::Utf8,
                declared.empty() ? std::string("UTF-8") : std::string(declared)};
      }
      return {text::GbkToUtf8(bytes), WireEncoding::Gbk, "GBK"};
    case Family::Gbk:
    // UTF-16 names are treated as GBK bytes, while the declared name is returned as given.
    case Family::Utf16:
      return {GbkToUtf8Fast(bytes), WireEncoding::Gbk, std::string(declared)};
    case Family::Other:
      break;
  }
  // Any other encoding name falls back to GBK for both the wire and the reported name.
  return {GbkToUtf8Fast(bytes), WireEncoding::Gbk, "GBK"};
}

std::string EncodeAnswer(std::string utf8, WireEncoding wire) {
  if (wire == WireEncoding::Utf8 || IsAscii(utf8)) return utf8;
  return text::Utf8ToGbk(utf8);
}

std::string XmlToGbk(std::string_view utf8) {
  return IsAscii(utf8) ? std::string(utf8) : text::Utf8ToGbk(utf8);
}

// XML 1.0 has no way to write the control characters other than tab, line feed and carriage
// return, not even as references ("&#1;" is not XML 1.0 either): a value holding them (the
// payment relay's reply, a front-desk line) loses them. A GBK trail byte is never below 0x40, so
// no character is split.
std::string GbkToXml(std::string_view gbk) {
  auto forbidden = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && c != '\t' && c != '\n' && c != '\r';
  };
  if (std::none_of(gbk.begin(), gbk.end(), forbidden)) return GbkToUtf8Fast(gbk);
  std::string kept;
  kept.reserve(gbk.size());
  for (char c : gbk) {
    if (!forbidden(c)) kept.push_back(c);
  }
  return GbkToUtf8Fast(kept);
}

}  // namespace orvanta::waiterhub::protocol
