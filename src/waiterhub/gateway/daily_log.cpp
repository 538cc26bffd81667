#include "waiterhub/gateway/daily_log.h"

#include <exception>
#include <string>

#include "platform/file_names.h"
#include "platform/files.h"

namespace orvanta::waiterhub::gateway {

DailyLog::DailyLog(std::filesystem::path programFolder, LocalClock clock)
    : programFolder_(std::move(programFolder)), clock_(std::move(clock)) {}

std::filesystem::path DailyLog::PathFor(const LocalTime& day) const {
  return platform::ResolveName(programFolder_, "log\\REVUDAD" + CompactDate(day) + ".log");
}

std::filesystem::path DailyLog::TodayPath() const { return PathFor(clock_()); }

std::filesystem::path DailyLog::YesterdayPath() const { return PathFor(PreviousDay(clock_())); }

bool DailyLog::Write(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  try {
    platform::AppendToFile(PathFor(clock_()), bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool DailyLog::Append(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  return Write(bytes);
}

bool DailyLog::AppendFileText(std::string_view header, std::string_view fileText) {
  std::string bytes = "\r\n";
  bytes += header;
  bytes += "\r\n";
  bytes += fileText;
  if (!fileText.empty() && fileText.back() != '\n') bytes += "\r\n";
  return Write(bytes);
}

}  // namespace orvanta::waiterhub::gateway
