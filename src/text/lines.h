#pragma once
// Text files of this system: lines ended by CR LF (LF alone is accepted), the last line may lack
// its end.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::text {

// Calls `visit` with each line of the text, without its line end (LF, or CR LF). A final line
// end yields no extra empty line. No list is built: a dish file has tens of thousands of lines.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The lines of a text as ForEachLine gives them.
std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string> SplitLinesCopy(std::string_view text);

// The text with its line breaks (CR and LF) turned into blanks, for a value that must stay on
// one line of a file or a log.
std::string OnOneLine(std::string_view text);

// Every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace orvanta::text
