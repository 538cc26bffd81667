#include "waiterhub/gateway/daily_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_names.h"

namespace orvanta::waiterhub::gateway {

DailyLog::DailyLog(std::filesystem::path programFolder, platform::Clock clock)
    : programFolder_(std::move(programFolder)), clock_(std::move(clock)) {}

std::filesystem::path DailyLog::PathFor(const platform::LocalTime& day) const {
  return platform::ResolveName(programFolder_,
                               "log\\REVUDAD" + platform::CompactDate(day) + ".log");
}

std::filesystem::path DailyLog::TodayPath() const { return PathFor(clock_()); }

std::filesystem::path DailyLog::YesterdayPath() const {
  return PathFor(platform::PreviousDay(clock_()));
}

DailyLog::~DailyLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool DailyLog::OpenFor(const std::string& day) {
  if (fd_ >= 0 && day == openDay_) {
    // Checking that the file is still the named one costs two calls: once a second is enough.
    const auto now = std::chrono::steady_clock::now();
    if (now - checked_ < std::chrono::seconds(1)) return true;
    checked_ = now;
    struct stat open {
    }, named{};
    if (::fstat(fd_, &open) == 0 && ::stat(openPath_.c_str(), &named) == 0 &&
        open.st_ino == named.st_ino && open.st_dev == named.st_dev) {
      return true;
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  openPath_ = platform::ResolveName(programFolder_, "log\\REVUDAD" + day + ".log");
  std::error_code ec;
  std::filesystem::create_directories(openPath_.parent_path(), ec);
  fd_ = ::open(openPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  openDay_ = fd_ >= 0 ? day : std::string();
  return fd_ >= 0;
}

bool DailyLog::Write(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (!OpenFor(platform::CompactDate(clock_()))) return false;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
