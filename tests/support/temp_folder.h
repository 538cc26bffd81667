#pragma once
// A fresh folder under the system temp directory, removed with everything in it at the end.
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "platform/files.h"

namespace orvanta::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes a file below the folder (folders created as needed).
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path p = path_ / name;
    platform::WriteFileAtomically(p, bytes);
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::testing
