#pragma once
// Whole-file reads and writes. Writes that replace a file go through a temporary file and a
// rename, so a process that dies mid-write leaves either the old or the new file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// The file's bytes; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// The same for a regular file of at most `maxBytes` bytes: nullopt for anything else, also when
// the file grows past the limit while it is read.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes);
// The file's bytes; throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileOrThrow(const std::filesystem::path& path);

// Whether a replaced file must reach the disk before the call returns. Either way a process that
// dies mid-write leaves the old or the new file; only a power loss can tell the two apart.
enum class Durability {
  kFlushed,    // lists and settings that must survive a power loss
  kTransient,  // command files that live for one exchange
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path` (flushing it first
// when kFlushed). Creates missing parent folders. Throws std::runtime_error on failure.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Durability durability = Durability::kFlushed);

// Appends `bytes`, creating the file and its folders when missing. Throws on failure.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvanta::platform
