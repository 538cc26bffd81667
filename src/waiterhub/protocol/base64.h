#pragma once
// Base64 (standard alphabet, "=" padding) for the scrambled texts of iOS devices.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {

std::string EncodeBase64(std::string_view bytes);

// Blanks and line breaks are skipped and missing padding is accepted; nullopt for any other
// character outside the alphabet or a dangling single character.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace orvanta::waiterhub::protocol
