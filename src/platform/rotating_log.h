#pragma once
// A log file that never grows much past a size: when an entry would take it past `maxBytes`, the
// file is first renamed to "<name>.1" (replacing the one before) and a new file begun. So the
// last entries stay, and at most about twice the size is kept on the disk.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvanta::platform {

// Appends `entry` as above, creating the file and its folders when missing. An entry larger than
// `maxBytes` is still written whole, into a file of its own. Throws on failure.
void AppendToRotatingLog(const std::filesystem::path& path, std::string_view entry,
                         std::uintmax_t maxBytes);

}  // namespace orvanta::platform
