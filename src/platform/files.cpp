/*
 * Whole-file helpers over POSIX open, read, write and rename. Failures throw std::runtime_error
 * carrying the path and the errno text, except ReadFile, which returns nullopt. Atomic replacement
 * writes a sibling named after the process id, optionally fsyncs it and renames it over the
 * target. Appends open with O_APPEND and share the same retrying write loop.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace orvanta::platform {
namespace {

// Marks the uncapped read, so ReadFile's size checks never refuse anything for it.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the write error is saved and restored for Fail's message.
      int saved = errno;
      ::close(fd);
      errno = saved;
      Fail("cannot write", path);
    }
    // A short write leaves the rest of `bytes` for the next pass.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void EnsureParent(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    // Errors are ignored here; a folder that still cannot be made shows up as the failed open that
    // follows.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
  }
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool capped = maxBytes != kNoLimit;
  // With a cap, a file that is not regular, such as a FIFO, or one already larger than maxBytes is
  // refused before anything is read.
  if (capped && (!regular || static_cast<std::uintmax_t>(info.st_size) > maxBytes)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  if (regular) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
    // Checked after each chunk, so a file that grows past the limit during the read is refused; a
    // 70000-byte file with a 65536 cap fails on the second chunk.
    if (bytes.size() > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  return ReadFile(path, kNoLimit);
}

std::string ReadFileOrThrow(const std::filesystem::path& path) {
  auto bytes = ReadFile(path);
  if (!bytes) Fail("cannot read", path);
  return std::move(*bytes);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Durability durability) {
  EnsureParent(path);
  std::filesystem::path temp = path;
  // The process id in the suffix keeps two processes that write the same file from sharing one
  // temporary.
  temp += ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create", temp);
  WriteAll(fd, bytes, temp);
  // kTransient skips fsync; the result of close is checked either way.
  const bool flushed = durability == Durability::kTransient || ::fsync(fd) == 0;
  if (::close(fd) != 0 || !flushed) Fail("cannot flush", temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail("cannot replace", path);
  }
}

void AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
  EnsureParent(path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot open", path);
  WriteAll(fd, bytes, path);
  if (::close(fd) != 0) Fail("cannot close", path);
}

}  // namespace orvanta::platform
