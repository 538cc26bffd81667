#pragma once
// The gateway's daily log: "log\REVUDAD<yyyymmdd>.log" in the program folder, GBK text appended
// line by line. The I/O thread, the worker and the window thread all write to it; a mutex keeps
// their lines whole and in order. Request lines are written in the background by a thread of the
// log's own, so that a request's line costs its caller no more than appending it to a buffer.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

// Lines waiting for the background writer, at most: past this (the disk is slow) the caller
// writes them itself, so that the buffer never outgrows it and no line is dropped.
inline constexpr std::size_t kMaxWaitingLogBytes = std::size_t{1} << 20;
// How long the background writer gathers lines after the first before it writes them.
inline constexpr std::chrono::milliseconds kLogGatherTime{5};

class DailyLog {
 public:
  explicit DailyLog(std::filesystem::path programFolder,
                    platform::Clock clock = platform::LocalNow);
  // Writes the lines still waiting, then closes the file.
  ~DailyLog();
  DailyLog(const DailyLog&) = delete;
  DailyLog& operator=(const DailyLog&) = delete;

  // Appends the line and CR LF to today's file (folder and file created when missing), after the
  // lines waiting for the background writer. A failing disk must not stop request processing, so
  // errors only make it return false.
  bool Append(std::string_view line);
  // The same, written in the background: the line goes into the file of the day it was appended
  // on, in its order among all lines.
  void AppendInBackground(std::string_view line);
  // Returns once every line appended so far is written (or failed to be).
  void Flush();

  // The DEBUG form for command files: CR LF + header + CR LF + file text, ended by a line end
  // when the text lacks one.
  bool AppendFileText(std::string_view header, std::string_view fileText);

  std::filesystem::path PathFor(const platform::LocalTime& day) const;
  std::filesystem::path TodayPath() const;
  std::filesystem::path YesterdayPath() const;

 private:
  struct Waiting {
    std::string day;
    std::string bytes;
  };

  // With fileMutex_ held.
  bool Write(const std::string& day, std::string_view bytes);
  void WriteWaiting();
  // The day's file stays open between lines (one line per request); it is opened again when the
  // day changes or the file was removed or replaced meanwhile.
  bool OpenFor(const std::string& day);
  bool WriteNow(std::string_view bytes);
  void RunWriter();

  std::filesystem::path programFolder_;
  platform::Clock clock_;
  std::mutex fileMutex_;  // the open file, and that lines are written in the order appended
  std::string openDay_;
  std::filesystem::path openPath_;
  int fd_ = -1;
  std::chrono::steady_clock::time_point checked_{};

  std::mutex waitingMutex_;
  std::condition_variable wake_;
  std::vector<Waiting> waiting_;
  std::size_t waitingBytes_ = 0;
  bool stopping_ = false;
  std::thread writer_;  // started with the first line written in the background
};

}  // namespace orvanta::waiterhub::gateway
