/*
 * Decides which file names count as leftovers and deletes the matching regular files found
 * directly in the program folder, counting only the removals that succeed. Any error is swallowed,
 * so start-up never fails here.
 */
#include "radiohub/service/leftover_files.h"

#include <system_error>

#include "text/gbk_width.h"

namespace orvanta::radiohub::service {

bool IsLeftoverName(std::string_view fileName) {
  constexpr std::string_view kStart = "Del", kEnd = ".MB";
  // A name needs at least six characters, so "Del.MB" matches while "DelMB" does not. Only the
  // first three and the last three characters are compared.
  return fileName.size() >= kStart.size() + kEnd.size() &&
         text::EqualsNoCase(fileName.substr(0, kStart.size()), kStart) &&
         text::EqualsNoCase(fileName.substr(fileName.size() - kEnd.size()), kEnd);
}

std::size_t DeleteLeftoverFiles(const std::filesystem::path& programFolder) {
  std::size_t removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(programFolder, ec), end;
  // An error while advancing stops the scan, but an error on one entry only skips that entry.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || !IsLeftoverName(it->path().filename().string())) {
      continue;
    }
    if (std::filesystem::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

}  // namespace orvanta::radiohub::service
