#pragma once
// Percent-encoding of bytes for a URL query or a form body.
#include <string>
#include <string_view>

namespace orvanta::net {

// Letters, digits and "-._~" stay; every other byte becomes "%" and two upper-case hex digits.
std::string PercentEncode(std::string_view bytes);

}  // namespace orvanta::net
