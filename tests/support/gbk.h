#pragma once
// Tests write Chinese text in UTF-8 source and compare GBK bytes: G("份") is the GBK form.
#include <string>
#include <string_view>

#include "text/codec.h"

namespace orvanta::testing {
inline std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }
}  // namespace orvanta::testing
