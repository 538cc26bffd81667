#pragma once
// Catalogue text stays in the GBK bytes of its file; callers that show it elsewhere convert it
// here. Bytes that are not valid GBK become U+FFFD.
#include <string>
#include <string_view>

#include "text/codec.h"

namespace orvanta::catalogue {

inline std::string Utf8(std::string_view gbkField) { return text::GbkToUtf8(gbkField); }

}  // namespace orvanta::catalogue
