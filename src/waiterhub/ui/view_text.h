#pragma once
// The windows show UTF-8; the files, the registry and the front desk hold GBK. The presenters
// convert at their edge with these two.
#include <string>
#include <string_view>

#include "text/codec.h"

namespace orvanta::waiterhub::ui {

inline std::string ViewText(std::string_view gbk) { return text::GbkToUtf8(gbk); }
inline std::string FileText(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

}  // namespace orvanta::waiterhub::ui
