#pragma once
// Appending lines to log files.
#include <filesystem>
#include <string_view>

namespace orvanta::text {

// Appends `line` and a line break. An empty line writes nothing and reports false. A bare file
// name (no folder part) means the monthly log "<program folder>/Log/<executable name><yyyyMM>.log".
// Missing folders are created; file errors throw.
bool AppendLogLine(const std::filesystem::path& fileName, std::string_view line);

// The monthly log path used for a bare file name.
std::filesystem::path MonthlyLogPath();

}  // namespace orvanta::text
