#pragma once
// Base64 (standard alphabet, "=" padding) over OpenSSL's encoder, for the scrambled texts of iOS
// devices.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::text {

// On one line, padded.
std::string EncodeBase64(std::string_view bytes);

// Blanks and line breaks are skipped and missing padding is accepted; nullopt for any other
// character outside the alphabet, for a character after the padding or a dangling single
// character.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace orvanta::text
