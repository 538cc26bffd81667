/*
 * Maps catalogue files to disk and reads and writes their bytes, treating an empty folder as none,
 * and converts calendar days to the front desk's day count.
 */
#include "catalogue/catalogue_source.h"

#include "platform/file_names.h"
#include "platform/files.h"

#include <stdexcept>

namespace orvanta::catalogue {

DateTime ToDateTime(std::chrono::sys_days day) {
  using namespace std::chrono;
  constexpr sys_days kDayZero = sys_days(year(1899) / December / 30);
  // For example, 30 December 1899 gives 0, 31 December 1899 gives 1 and 1 January 1900 gives 2.
  return static_cast<DateTime>((day - kDayZero).count());
}

std::filesystem::path CatalogueSource::Resolve(std::string_view name) const {
  return platform::ResolveName(folder, name);
}

std::optional<std::string> ReadCatalogueFile(const std::filesystem::path& folder,
                                             std::string_view name) {
  // Returns before any name is resolved, so an empty folder is never resolved relative to the
  // working directory.
  if (folder.empty()) return std::nullopt;
  return platform::ReadFile(platform::ResolveName(folder, name), kMaxFileBytes);
}

void WriteCatalogueFile(const std::filesystem::path& folder, std::string_view name,
                        std::string_view bytes) {
  if (folder.empty()) throw std::invalid_argument("no program folder to write into");
  platform::WriteFileAtomically(platform::ResolveName(folder, name), bytes);
}

}  // namespace orvanta::catalogue
