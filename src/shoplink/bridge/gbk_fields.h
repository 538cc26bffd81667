#pragma once
// Text for the printer and the front desk's command files: GBK bytes made from shoplink's UTF-8,
// with control characters turned into blanks, so that a value from the platform can neither
// start a line of its own in a command file nor send control sequences to a printer.
#include <string>
#include <string_view>

namespace orvanta::shoplink::bridge {

// A value from outside, as GBK with every control character (below 0x20, and 0x7F) a blank.
std::string GbkField(std::string_view utf8);

// One of the program's own fixed texts (UTF-8 source) as GBK.
std::string Gbk(std::string_view utf8);

}  // namespace orvanta::shoplink::bridge
