/*
 * Splits URL-encoded query and form texts into ordered name/value pairs and verifies a request's
 * msg_sign by rebuilding the signed text and hashing it with OpenSSL's SHA-1. DecodeForm's output
 * feeds both FieldValue lookups and CheckSignature. Arrival order must be kept, because msg_sign
 * has to be the last field and stable sorting starts from that order.
 */
#include "request_check.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace platform_sim {
namespace {

// The -1 lets Decode see a non-hex digit and keep the '%' literally.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "a+b%2C" becomes "a b,", while "%4" at the end or "%zz" stays as written.
std::string Decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Only ASCII A–Z is lowered; other bytes, including non-ASCII ones, compare by unsigned value.
unsigned char Folded(char c) {
  return static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
}

// The 20 digest bytes become 40 uppercase hex characters, high nibble first: 0x3F gives "3F". The
// later comparison is case-sensitive, so a lowercase signature fails.
std::string Sha1Upper(const std::string& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace

Fields DecodeForm(std::string_view text) {
  Fields fields;
  std::size_t start = 0;
  // Empty text gives no fields. Otherwise the loop ends once start passes the size, after the last
  // part.
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    // Empty parts from "&&" or a trailing '&' are skipped, and "flag" without '=' gets an empty
    // value.
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        fields.emplace_back(Decode(part), "");
      } else {
        fields.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return fields;
}

// The first match wins, so a duplicated name yields its earlier value.
std::string FieldValue(const Fields& fields, std::string_view name) {
  for (const auto& [n, v] : fields) {
    if (n == name) return v;
  }
  return {};
}

std::string CheckSignature(const Fields& query, std::string_view storeId, std::string_view key) {
  // The checks run in this order, which decides which reason a request with several problems gets
  // back.
  if (query.empty() || query.back().first != "msg_sign") return "msg_sign is not the last field";
  if (FieldValue(query, "signtype") != "sha1") return "signtype is not sha1";
  if (FieldValue(query, "msid") != storeId) return "unknown store";
  const std::string timestamp = FieldValue(query, "timestamp");
  // The timestamp must be exactly 14 ASCII digits; its value is not checked beyond that.
  if (timestamp.size() != 14 ||
      !std::all_of(timestamp.begin(), timestamp.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "bad timestamp";
  std::vector<std::string> items;
  // Every field but the last is signed, msid, signtype and timestamp included, using names and
  // values as decoded.
  for (std::size_t i = 0; i + 1 < query.size(); ++i) {
    items.push_back(query[i].first + "=" + query[i].second);
  }
  // The sort is stable, so items that fold equal keep their request order. "B=1" and "a=2" come
  // out as "a=2", "B=1".
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
  });
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += '&';
    // note=a b becomes "note=a b", and x="y becomes "x=""y", with the inner quote doubled.
    const bool quote = std::any_of(item.begin(), item.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u == ' ' || u < 0x20 || u == 0x7F || u == '"' || u == '&';
    });
    if (!quote) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) {
      text += c;
      if (c == '"') text += '"';
    }
    text += '"';
  }
  // The joined items are followed by a comma and then the shared key before hashing.
  text += ',';
  text.append(key);
  if (Sha1Upper(text) != query.back().second) return "wrong signature";
  return {};
}

}  // namespace platform_sim
