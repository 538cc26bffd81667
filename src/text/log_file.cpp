/*
 * Appends CR LF-ended lines to logs, falling back to one file per month when given only a bare
 * name.
 */
#include "text/log_file.h"

#include <ctime>
#include <string>

#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/program_folder.h"

namespace orvanta::text {

std::filesystem::path MonthlyLogPath() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char month[8];
  std::strftime(month, sizeof month, "%Y%m", &local);
  std::string name = platform::ExecutablePath().filename().string() + month + ".log";
  return platform::ResolveName(platform::ProgramFolder(), "Log\\" + name);
}

bool AppendLogLine(const std::filesystem::path& fileName, std::string_view line) {
  if (line.empty()) return false;
  // A path with a folder part is used as it is; for a bare name its text is ignored and only
  // selects the monthly file.
  std::filesystem::path target = fileName.has_parent_path() ? fileName : MonthlyLogPath();
  std::string bytes(line);
  bytes += "\r\n";
  platform::AppendToFile(target, bytes);
  return true;
}

}  // namespace orvanta::text
