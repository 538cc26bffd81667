#pragma once
// At start-up radiohub clears the program folder of the "Del*.MB" files an earlier run left
// behind: regular files only, the name compared without regard to letter case. A file that cannot
// be removed stays, and start-up goes on.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace orvanta::radiohub::service {

// True for a name of the form Del*.MB (any letter case, "*" any text, also none).
bool IsLeftoverName(std::string_view fileName);

// Removes the leftover files directly in `programFolder`; returns how many went.
std::size_t DeleteLeftoverFiles(const std::filesystem::path& programFolder);

}  // namespace orvanta::radiohub::service
