/*
 * Reads and writes a dish's English name and memo in the extension INI file of a program folder,
 * with one section per dish identifier. Reading trims both values. Writing turns line breaks into
 * blanks and trims the section name and both values, so each one stays on a single INI line.
 */
#include "catalogue/dish_extensions.h"

#include "catalogue/file_names.h"
#include "catalogue/file_rows.h"
#include "platform/file_names.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::catalogue {
namespace {

constexpr std::string_view kEnglishName = "Eng";
constexpr std::string_view kMemo = "memo";

// Line breaks become blanks before trimming, so a value cannot spill onto a second INI line.
std::string OneLine(std::string_view value) {
  return std::string(text::Trim(text::OnOneLine(value)));
}

}  // namespace

platform::IniFile OpenDishExtensions(const std::filesystem::path& folder) {
  return platform::IniFile(platform::ResolveName(folder, files::kDishExtensions));
}

DishExtension ReadDishExtension(const platform::IniFile& ini, std::string_view productId) {
  DishExtension extension;
  extension.eng = std::string(text::Trim(ini.ReadString(productId, kEnglishName)));
  extension.memo = std::string(text::Trim(ini.ReadString(productId, kMemo)));
  return extension;
}

void WriteDishExtension(platform::IniFile& ini, std::string_view productId,
                        const DishExtension& extension) {
  const std::string section = OneLine(productId);
  ini.WriteString(section, kEnglishName, OneLine(extension.eng));
  ini.WriteString(section, kMemo, OneLine(extension.memo));
}

}  // namespace orvanta::catalogue
