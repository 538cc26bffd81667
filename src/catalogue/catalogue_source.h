#pragma once
// Where a catalogue comes from: the program folder holding its txt/ files, and which program's
// rules apply to it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::catalogue {

// The two programs read the same files with a few different rules (the free-name dish, taste
// kinds, set dishes and set flags; the sold-out list exists only in shoplink, extra units and
// return reasons only in waiterhub).
enum class Variant { Waiterhub, Shoplink };

// A day count as the front desk keeps it: whole days since 30 December 1899, the fraction being
// the time of day.
using DateTime = double;
DateTime ToDateTime(std::chrono::sys_days day);

// A catalogue file larger than this is treated as unreadable: the biggest real catalogues are a
// few megabytes, and a runaway export must not exhaust memory.
inline constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The bytes of a file named Windows-style under `folder`; nullopt when it is missing, cannot be
// read or exceeds kMaxFileBytes. An empty folder stands for no folder: nothing is read from it,
// and writing into it throws std::invalid_argument.
std::optional<std::string> ReadCatalogueFile(const std::filesystem::path& folder,
                                             std::string_view name);
// Replaces the file atomically (missing folders are created); throws std::runtime_error.
void WriteCatalogueFile(const std::filesystem::path& folder, std::string_view name,
                        std::string_view bytes);

// A read file's bytes as a view; nullopt stays nullopt.
inline std::optional<std::string_view> View(const std::optional<std::string>& bytes) {
  return bytes ? std::optional<std::string_view>(*bytes) : std::nullopt;
}

struct CatalogueSource {
  std::filesystem::path folder;
  Variant variant = Variant::Waiterhub;

  // The file that a Windows-style name such as "txt\菜品表.TXT" stands for (names are UTF-8 on
  // disk, matched without regard to ASCII case).
  std::filesystem::path Resolve(std::string_view name) const;
  std::optional<std::string> Read(std::string_view name) const {
    return ReadCatalogueFile(folder, name);
  }
};

}  // namespace orvanta::catalogue
