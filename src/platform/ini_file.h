#pragma once
// INI files with Windows profile semantics over the file's bytes (GBK): section and key names are
// compared without case, the first match wins, a missing file or key gives the default, values
// are trimmed and lose one pair of surrounding quotes. A write keeps every other line and replaces
// the file atomically.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvanta::platform {

class IniFile {
 public:
  // Reads the file now; a missing file is an empty profile.
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }
  void Reload();

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // True only for the text "YES" (any case), as the gateway's switches are written.
  bool ReadYes(std::string_view section, std::string_view key) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Replaces the first matching key, or adds it at the end of the section (a missing section is
  // added at the end of the file), then writes the file. Throws on a failed write.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Found {
    std::size_t line;
    bool found;
  };
  // Index of the line holding the key, or of the line after the section's last line.
  Found FindKey(std::string_view section, std::string_view key, std::size_t* sectionEnd) const;
  void Save() const;
  // Remembers where each section first appears, so a lookup does not scan the whole file.
  void IndexSections();

  std::filesystem::path path_;
  std::vector<std::string> lines_;  // without line ends
  // Section names compare without case: looked up with the caller's text as it stands, so a
  // lookup neither folds into nor allocates a string.
  struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>
      firstSection_;  // name -> header line
  std::string lineEnd_ = "\r\n";
};

}  // namespace orvanta::platform
