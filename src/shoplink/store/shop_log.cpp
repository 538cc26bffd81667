/*
 * ShopLog names this month's file from its clock and appends lines to it. WriteLog cuts the UTF-8
 * text, converts it to GBK and appends it under one process-wide mutex, and Event puts the time in
 * front. ShowLog hands the current file to xdg-open in a detached grandchild.
 */
#include "shoplink/store/shop_log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "text/codec.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace orvanta::shoplink::store {

namespace {

// The program-wide log lock: every ShopLog of the process appends under it.
std::mutex& LogLock() {
  // A function-local static is built on first use, safely even when threads reach it together.
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string ForLog(std::string_view value, std::size_t maxBytes) {
  const std::size_t cut = text::Utf8CutSize(value, maxBytes);
  std::string out = text::OnOneLine(value.substr(0, cut));
  if (cut < value.size()) out += "...";
  return out;
}

ShopLog::ShopLog(std::filesystem::path programFolder, platform::Clock clock)
    : folder_(std::move(programFolder)), clock_(std::move(clock)) {}

std::filesystem::path ShopLog::CurrentFile() const {
  const platform::LocalTime now = clock_();
  char name[32];
  // Year and month are zero-padded, so month 3 is written as 03.
  std::snprintf(name, sizeof name, "log\\TAVO%04d%02d.log", now.year, now.month);
  return platform::ResolveName(folder_, name);
}

bool ShopLog::WriteLog(std::string_view line) const {
  if (line.empty()) return false;
  try {
    // The limit counts UTF-8 bytes before conversion; "..." and CR LF are added beyond it.
    const std::size_t cut = text::Utf8CutSize(line, kMaxWriteBytes);
    std::string bytes = text::Utf8ToGbk(line.substr(0, cut));
    if (cut < line.size()) bytes += "...";
    bytes += "\r\n";
    std::lock_guard<std::mutex> hold(LogLock());
    platform::AppendToFile(CurrentFile(), bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ShopLog::Event(std::string_view text) const {
  return WriteLog(platform::DateTimeText(clock_()) + " " + std::string(text));
}

bool ShowLog(const ShopLog& log) {
  const std::filesystem::path file = log.CurrentFile();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  // Twice forked, so the viewer is nobody's child here and leaves no zombie behind.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    const pid_t viewer = fork();
    if (viewer == 0) {
      execlp("xdg-open", "xdg-open", file.c_str(), static_cast<char*>(nullptr));
      // _exit skips the copied process's atexit handlers and stream flushing; 127 is the exit
      // status when exec fails.
      _exit(127);
    }
    _exit(viewer < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The result is true when the middle child exited 0, which it does once the second fork
  // succeeded.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvanta::shoplink::store
