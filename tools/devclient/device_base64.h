#pragma once
// Base64 as a device writes and reads it: the standard alphabet with "=" padding. A scrambling
// device sends its command word and login fields this way and gets its scrambled answers and
// query pages back this way.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::devclient {

std::string ToBase64(std::string_view bytes);

// Blanks and line breaks are skipped and missing padding is accepted; nullopt for any other
// character outside the alphabet, a character after the padding, or a lone last character.
std::optional<std::string> FromBase64(std::string_view text);

}  // namespace orvanta::devclient
