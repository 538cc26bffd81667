#pragma once
// The commands' fixed texts are written in UTF-8 source and sent and logged as GBK.
#include <string>
#include <string_view>

#include "text/codec.h"

namespace orvanta::waiterhub::commands {

inline std::string Gbk(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

}  // namespace orvanta::waiterhub::commands
