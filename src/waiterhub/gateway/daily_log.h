#pragma once
// The gateway's daily log: "log\REVUDAD<yyyymmdd>.log" in the program folder, GBK text appended
// line by line. Connection threads, the worker and the window thread all write to it; a mutex
// keeps their lines whole.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

class DailyLog {
 public:
  explicit DailyLog(std::filesystem::path programFolder,
                    platform::Clock clock = platform::LocalNow);
  ~DailyLog();
  DailyLog(const DailyLog&) = delete;
  DailyLog& operator=(const DailyLog&) = delete;

  // Appends the line and CR LF to today's file (folder and file created when missing).
  // A failing disk must not stop request processing, so errors only make it return false.
  bool Append(std::string_view line);

  // The DEBUG form for command files: CR LF + header + CR LF + file text, ended by a line end
  // when the text lacks one.
  bool AppendFileText(std::string_view header, std::string_view fileText);

  std::filesystem::path PathFor(const platform::LocalTime& day) const;
  std::filesystem::path TodayPath() const;
  std::filesystem::path YesterdayPath() const;

 private:
  bool Write(std::string_view bytes);

  // The day's file stays open between lines (one line per request); it is opened again when the
  // day changes or the file was removed or replaced meanwhile.
  bool OpenFor(const std::string& day);

  std::filesystem::path programFolder_;
  platform::Clock clock_;
  std::mutex mutex_;
  std::string openDay_;
  std::filesystem::path openPath_;
  int fd_ = -1;
  std::chrono::steady_clock::time_point checked_{};
};

}  // namespace orvanta::waiterhub::gateway
