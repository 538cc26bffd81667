/*
 * Appends one entry to a log, first renaming the current file to "<name>.1" when the entry would
 * take it past maxBytes.
 */
#include "platform/rotating_log.h"

#include <system_error>

#include "platform/files.h"

namespace orvanta::platform {

void AppendToRotatingLog(const std::filesystem::path& path, std::string_view entry,
                         std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A missing or empty file is never rotated.
  if (!ec && size > 0 && size + entry.size() > maxBytes) {
    std::filesystem::rename(path, path.string() + ".1");
  }
  AppendToFile(path, entry);
}

}  // namespace orvanta::platform
