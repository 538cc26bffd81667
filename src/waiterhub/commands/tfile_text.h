#pragma once
// T-file lines built from request values. The front desk reads a command line by line, so a line
// break inside a device's value would turn the rest of it into a line of its own, which the
// front desk takes for other fields: control bytes become blanks before a line is added. Widths
// do not change, and GBK second bytes are never below 0x40, so no character is touched.
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

// The text with every byte below 0x20 (CR, LF, tab, ...) replaced by a blank.
std::string SingleLine(std::string_view text);

// Appends SingleLine(line) to the T-file.
void AddTFileLine(protocol::CommandContext& ctx, std::string_view line);

// The device UID as the table commands write it after their fields: 8 bytes.
std::string UidField(const protocol::CommandContext& ctx);

}  // namespace orvanta::waiterhub::commands
