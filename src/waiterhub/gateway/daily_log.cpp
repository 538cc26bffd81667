/*
 * Appends lines to one log file per day under the program folder, either at once (Append,
 * AppendFileText) or through a batch that a lazily started writer thread gathers. Two mutexes
 * split the work: waitingMutex_ guards the batch, and fileMutex_ orders file writes, so waiting
 * lines are always written before a direct write. The open file is reused for its day and reopened
 * when the day changes or the named file no longer matches it.
 */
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
  {
    std::lock_guard lock(waitingMutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  // Flush after the join writes whatever the writer had not taken yet.
  Flush();
  if (fd_ >= 0) ::close(fd_);
}

bool DailyLog::OpenFor(const std::string& day) {
  if (fd_ >= 0 && day == openDay_) {
    // Checking that the file is still the named one costs two calls: once a second is enough.
    const auto now = std::chrono::steady_clock::now();
    // Within a second of the last check the open file is assumed still right.
    if (now - checked_ < std::chrono::seconds(1)) return true;
    checked_ = now;
    struct stat open {
    }, named{};
    // Matching inode and device show the name still points to this file; a file renamed or deleted
    // is reopened under the name.
    if (::fstat(fd_, &open) == 0 && ::stat(openPath_.c_str(), &named) == 0 &&
        open.st_ino == named.st_ino && open.st_dev == named.st_dev) {
      return true;
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  openPath_ = platform::ResolveName(programFolder_, "log\\REVUDAD" + day + ".log");
  std::error_code ec;
  // Errors here are ignored; a failed open below returns false instead.
  std::filesystem::create_directories(openPath_.parent_path(), ec);
  fd_ = ::open(openPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // On failure openDay_ is cleared so the next write tries to open again.
  openDay_ = fd_ >= 0 ? day : std::string();
  return fd_ >= 0;
}

bool DailyLog::WriteNow(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // An interrupted write is retried; an error or a zero-byte write gives up with the rest
    // unwritten.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool DailyLog::Write(const std::string& day, std::string_view bytes) {
  return OpenFor(day) && WriteNow(bytes);
}

void DailyLog::WriteWaiting() {
  std::vector<Waiting> batch;
  {
    std::lock_guard lock(waitingMutex_);
    // The batch is swapped out under waitingMutex_ and written afterwards, so callers adding lines
    // wait only for the swap.
    batch.swap(waiting_);
    waitingBytes_ = 0;
  }
  // Each chunk goes to its own day's file; a failed write drops it.
  for (const Waiting& w : batch) Write(w.day, w.bytes);
}

bool DailyLog::Append(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  const std::string day = platform::CompactDate(clock_());
  std::lock_guard lock(fileMutex_);
  // Waiting lines go first so the file keeps the order in which lines were given.
  WriteWaiting();
  return Write(day, bytes);
}

void DailyLog::AppendInBackground(std::string_view line) {
  std::string day = platform::CompactDate(clock_());
  bool full = false;
  bool first = false;
  {
    std::lock_guard lock(waitingMutex_);
    first = waiting_.empty();
    // A new chunk starts when the day changes, so lines after midnight go to the next day's file.
    if (waiting_.empty() || waiting_.back().day != day) waiting_.push_back({std::move(day), {}});
    std::string& bytes = waiting_.back().bytes;
    bytes.append(line);
    bytes += "\r\n";
    waitingBytes_ += line.size() + 2;
    full = waitingBytes_ > kMaxWaitingLogBytes;
    // The writer thread starts with the first background line and is not restarted once stopping.
    if (!writer_.joinable() && !stopping_) writer_ = std::thread([this] { RunWriter(); });
  }
  // The writer gathers what comes after the first line for a moment: one write for many lines.
  if (first) wake_.notify_one();
  // Past kMaxWaitingLogBytes the caller writes the batch itself instead of letting it grow.
  if (full) Flush();
}

void DailyLog::Flush() {
  std::lock_guard lock(fileMutex_);
  WriteWaiting();
}

void DailyLog::RunWriter() {
  for (;;) {
    {
      std::unique_lock lock(waitingMutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, nothing left
      // After the first line arrives the writer waits up to kLogGatherTime for more, cut short
      // only by stopping.
      wake_.wait_for(lock, kLogGatherTime, [this] { return stopping_; });
    }
    Flush();
  }
}

bool DailyLog::AppendFileText(std::string_view header, std::string_view fileText) {
  std::string bytes = "\r\n";
  bytes += header;
  bytes += "\r\n";
  bytes += fileText;
  // Text not ending in a line break gets CR LF so the next log line starts on its own line.
  if (!fileText.empty() && fileText.back() != '\n') bytes += "\r\n";
  const std::string day = platform::CompactDate(clock_());
  std::lock_guard lock(fileMutex_);
  WriteWaiting();
  return Write(day, bytes);
}

}  // namespace orvanta::waiterhub::gateway
