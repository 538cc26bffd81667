/*
 * Builds the pieces of a signed platform request. SigningText joins one SigningItem per item, in
 * list order, and appends the key. SignatureOf hashes the GBK bytes of that text. The two encoders
 * write values for the query (as GBK) and for the form body (as UTF-8). The signature is taken
 * over unencoded values and depends on the order of the items.
 */
#include "shoplink/client/request_signing.h"

#include <openssl/sha.h>

#include <cstring>

#include "net/percent_encoding.h"
#include "text/codec.h"

namespace orvanta::shoplink::client {
namespace {

// Uppercase digits serve both the %XX escapes and the digest text.
constexpr char kHex[] = "0123456789ABCDEF";

void AppendPercent(std::string& out, unsigned char byte) {
  out += '%';
  // The high nibble comes first, so byte 0xC4 becomes "%C4".
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool NeedsQuotes(std::string_view item) {
  for (unsigned char c : item) {
    // Bytes from 0x80 up, such as GBK or UTF-8 text, do not trigger quoting.
    if (c == ' ' || c < 0x20 || c == 0x7F || c == '"' || c == '&') return true;
  }
  return false;
}

}  // namespace

std::string SigningItem(std::string_view name, std::string_view value) {
  std::string item;
  item.reserve(name.size() + value.size() + 1);
  item.append(name).append("=").append(value);
  if (!NeedsQuotes(item)) return item;
  std::string quoted = "\"";
  for (char c : item) {
    quoted += c;
    // Name a with value x"y becomes "a=x""y", quotes included.
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

std::string SigningText(const NameValueList& items, std::string_view key) {
  std::string text;
  for (const auto& [name, value] : items.Items()) {
    if (!text.empty()) text += '&';
    text += SigningItem(name, value);
  }
  // The comma and key are appended even for an empty list, giving just "," and the key.
  text += ',';
  text.append(key);
  return text;
}

std::string SignatureOf(std::string_view signingTextUtf8) {
  const std::string gbk = text::Utf8ToGbk(signingTextUtf8);
  unsigned char digest[SHA_DIGEST_LENGTH];
  // The 20-byte digest gives 40 hex characters.
  SHA1(reinterpret_cast<const unsigned char*>(gbk.data()), gbk.size(), digest);
  std::string hex;
  hex.reserve(std::size_t{2} * SHA_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0F];
  }
  return hex;
}

std::string EncodeQueryValue(std::string_view utf8) {
  const std::string gbk = text::Utf8ToGbk(utf8);
  std::string out;
  out.reserve(gbk.size() * 3);
  for (unsigned char c : gbk) {
    if (IsAsciiAlnum(c) || std::strchr("*@._-$!'()", c) != nullptr) {
      // strchr also matches the string's terminator, so without this test a NUL byte would be
      // copied as is. Here it falls through to %00.
      if (c != 0) {
        out += static_cast<char>(c);
        continue;
      }
    }
    // A blank becomes "+" in a query value, unlike in the body encoding.
    if (c == ' ') {
      out += '+';
    } else {
      AppendPercent(out, c);
    }
  }
  return out;
}

std::string EncodeBodyValue(std::string_view utf8) { return net::PercentEncode(utf8); }

std::string FormBody(const NameValueList& fields) {
  std::string body;
  for (const auto& [name, value] : fields.Items()) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    // Names are written unencoded, and only values pass through EncodeBodyValue.
    body += EncodeBodyValue(value);
  }
  return body;
}

}  // namespace orvanta::shoplink::client
