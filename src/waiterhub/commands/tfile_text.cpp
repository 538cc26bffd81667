/*
 * Keeps device values from breaking T-file lines: SingleLine blanks each byte below 0x20 in a
 * copy, AddTFileLine adds such a line, and UidField fits the device UID to 8 bytes.
 */
#include "waiterhub/commands/tfile_text.h"

#include "text/gbk_width.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandContext;

std::string SingleLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

void AddTFileLine(CommandContext& ctx, std::string_view line) { ctx.AddLine(SingleLine(line)); }

std::string UidField(const CommandContext& ctx) { return text::FitWidth(ctx.DeviceUid(), 8); }

}  // namespace orvanta::waiterhub::commands
