/*
 * Holds one read-only descriptor of a regular file and the size it had when opened. Open checks
 * the file and creates its sole owner, moves pass the descriptor on and leave -1 behind, and
 * ReadAt reads at absolute offsets.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvanta::platform {

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

std::optional<OpenFile> OpenFile::Open(const std::filesystem::path& path, std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (problem) *problem = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  // A directory also opens read-only, so fstat decides; nothing owns fd yet, so it is closed here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (problem) *problem = "not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  OpenFile file;
  file.fd_ = fd;
  file.size_ = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::optional<std::string> OpenFile::ReadAt(std::uint64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  // pread may return short counts: EINTR retries and 0 ends early, so 100 bytes at offset 950 of a
  // 1000-byte file give 50.
  while (got < count) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace orvanta::platform
