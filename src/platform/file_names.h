#pragma once
// Windows-style names inside the program folder: components are matched without regard to case
// (ASCII letters only, as GBK names carry no other case), and "\" separates folders.
#include <filesystem>
#include <string_view>

namespace orvanta::platform {

// The path that `name` (for example "TXT\R1.TXT") stands for under `folder`: every component that
// exists under some spelling is taken as it exists; missing ones keep the spelling of `name`.
// An absolute `name` is resolved from the root.
std::filesystem::path ResolveName(const std::filesystem::path& folder, std::string_view name);

// The same under the program folder.
std::filesystem::path InProgramFolder(std::string_view name);

}  // namespace orvanta::platform
