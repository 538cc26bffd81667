#pragma once
// Texts from outside (the platform's orders, the store's rows) as the windows and the command line
// show them: on one line, without control characters, cut to a length a cell can hold.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::shoplink::service {

// Every control character (below 0x20, and 0x7F) becomes a blank; at most `maxBytes` bytes of
// UTF-8 are kept, cut between characters, with "..." marking the cut.
std::string ScreenText(std::string_view value, std::size_t maxBytes = 200);
// The same in place (no copy for a text that is already fit).
void MakeScreenText(std::string& value, std::size_t maxBytes = 200);

}  // namespace orvanta::shoplink::service
