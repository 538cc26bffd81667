#pragma once
// Text files of this system: lines ended by CR LF (LF alone is accepted), the last line may lack
// its end.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::text {

// The lines of a text without their line ends. A final line end yields no extra empty line.
std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string> SplitLinesCopy(std::string_view text);

// The text with its line breaks (CR and LF) turned into blanks, for a value that must stay on
// one line of a file or a log.
std::string OnOneLine(std::string_view text);

// Every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace orvanta::text
