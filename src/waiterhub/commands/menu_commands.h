#pragma once
// `setcaipu` (SetCaipu): switches the program-wide menu to the named menu file
// ("txt\<id>.TXT"; an empty id is the dish file), answered at once.
//
// The new menu is loaded and checked before it replaces the old one: a menu that cannot be read,
// whose id is no plain file name, or that holds no dish besides the free-name dish is refused
// with the error answer of code 117, and the menu in use stays as it was. Requests are served
// one at a time, so the requests queued behind this one see either menu whole.
#include <string>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

inline constexpr int kMenuRefusedCode = 117;

void SetCaipu(protocol::CommandContext& ctx);

// Reads the menu in use again from its file, then the set meals (which add their dishes to it).
// When the file cannot be read the menu stays as it was and the reason is appended to `notes`.
void ReloadMenu(protocol::CommandContext& ctx, std::string& notes);

}  // namespace orvanta::waiterhub::commands
