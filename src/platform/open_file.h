#pragma once
// A regular file opened for reading, held by its descriptor: what it holds stays readable while
// the descriptor is open, also when the file is removed or replaced meanwhile. Move-only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvanta::platform {

class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The regular file at `path`; nullopt (and `problem` set) when it cannot be opened or is no
  // regular file.
  static std::optional<OpenFile> Open(const std::filesystem::path& path, std::string* problem);

  int Fd() const { return fd_; }
  // The size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Up to `count` bytes from `offset`; fewer at the end of the file, nullopt on a read error.
  std::optional<std::string> ReadAt(std::uint64_t offset, std::size_t count) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace orvanta::platform
