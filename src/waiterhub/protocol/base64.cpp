/*
 * Encodes bytes to standard Base64 with '=' padding and decodes it back, using a decode table
 * built at compile time from the same alphabet. Decoding skips blanks, tabs and line breaks
 * anywhere, accepts input with or without padding, and rejects any other foreign character.
 */
#include "waiterhub/protocol/base64.h"

#include <array>
#include <cstdint>

namespace orvanta::waiterhub::protocol {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Decode-table marks: whitespace is ignored, and every character outside the alphabet makes
// decoding fail.
constexpr std::int8_t kSkip = -2;
constexpr std::int8_t kBad = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kBad;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = std::int8_t(i);
  for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kSkip;
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&bytes](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (std::size_t left = bytes.size() - i; left > 0) {
    // One byte left, e.g. "M": its 8 bits give two characters and "==", so "TQ=="; two bytes left
    // give three characters and one "=".
    std::uint32_t v = at(i) << 16 | (left == 2 ? at(i + 1) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (unsigned char c : text) {
    if (c == '=') {
      padding = true;
      continue;
    }
    const std::int8_t v = kDecode[c];
    if (v == kSkip) continue;
    if (v == kBad || padding) return std::nullopt;  // nothing may follow the padding
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // A single leftover character holds only 6 bits, less than a byte; two hold 12 and yield one
  // byte, three hold 18 and yield two, e.g. "TWE" or "TWE=" gives "Ma".
  if (count == 1) return std::nullopt;
  if (count == 2) out += static_cast<char>(bits >> 4);
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

}  // namespace orvanta::waiterhub::protocol
