#pragma once
// The dish extension file: an INI file with one section per dish identifier holding the English
// name ("Eng") and a one-line description ("memo"). The pad menu designer writes it; the menu
// loader reads it once per load.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace orvanta::catalogue {

struct DishExtension {
  std::string eng;
  std::string memo;
  bool operator==(const DishExtension&) const = default;
};

// The extension file of a program folder (an empty profile when it is missing).
platform::IniFile OpenDishExtensions(const std::filesystem::path& folder);

// Empty texts when the dish has no section or key.
DishExtension ReadDishExtension(const platform::IniFile& ini, std::string_view productId);

// Writes both keys of the dish's section, line breaks as blanks, keeping every other line.
// Throws std::runtime_error when the file cannot be written.
void WriteDishExtension(platform::IniFile& ini, std::string_view productId,
                        const DishExtension& extension);

}  // namespace orvanta::catalogue
