/*
 * Collects the lines ForEachLine yields, as views into the caller's text or as owned copies, and
 * flattens or rejoins text for line-based files.
 */
#include "text/lines.h"

namespace orvanta::text {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // These views point into `text` and dangle once the caller's buffer is gone; SplitLinesCopy owns
  // its lines.
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string> SplitLinesCopy(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

std::string OnOneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace orvanta::text
