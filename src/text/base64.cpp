#include "text/base64.h"

#include <openssl/evp.h>

namespace orvanta::text {
namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // the encoder ends with a NUL
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(bytes),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  // OpenSSL's decoder wants whole groups of four: the layout and padding that devices send are
  // taken off first, and the padding put back as it belongs.
  std::string groups;
  groups.reserve(text.size() + 3);
  bool padding = false;
  for (const char c : text) {
    if (c == '=') {
      padding = true;
    } else if (!Skipped(c)) {
      if (!InAlphabet(c) || padding) return std::nullopt;  // nothing may follow the padding
      groups += c;
    }
  }
  const std::size_t dangling = groups.size() % 4;
  if (dangling == 1) return std::nullopt;
  const std::size_t padded = dangling == 0 ? 0 : 4 - dangling;
  groups.append(padded, '=');
  std::string out(groups.size() / 4 * 3, '\0');
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(groups),
                                      static_cast<int>(groups.size()));
  if (decoded < 0) return std::nullopt;
  // The decoder counts the padding as zero bytes.
  out.resize(static_cast<std::size_t>(decoded) - padded);
  return out;
}

}  // namespace orvanta::text
